// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/show_hex.h"

#include <QFileInfo>

#include <vector>

#include "app/messages.h"
#include "app/title.h"
#include "flash/hex_file.h"
#include "flash/hex_image.h"
#include "flash/hex_records.h"
#include "terminal/hex_views.h"

namespace velko {

namespace {

constexpr int kLoadBeepHz = 2378;
constexpr int kLoadBeepMs = 13;

QString Hex4(int64_t v) {
    return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

void Fail(App& app, const char* text) {
    SystemMessage(app, QString::fromUtf8(text));
    ErrorBeep(app);
}

void ReportProblems(App& app, const HexScan& scan) {
    const int64_t listed = std::min<int64_t>(int64_t(scan.problems.size()), kShowHexProblemsListed);
    for (int64_t i = 0; i < listed; ++i) {
        SystemMessage(app,
                      QStringLiteral("Show HEX: ") + HexLineProblemText(scan.problems[size_t(i)]));
    }
    if (scan.problem_count > listed) {
        SystemMessage(app, QStringLiteral("Show HEX: ") +
                               QString::number(scan.problem_count - listed) +
                               QStringLiteral(" more lines with problems"));
    }
}

}  // namespace

void ShowHexFile(App& app) {
    AppState& s = app.s;
    if (s.hexfile.isEmpty()) return Fail(app, "Show HEX: Keine HEX-Datei gewaehlt!");
    switch (HexPathKindOf(s.hexfile)) {
        case HexPathKind::missing:
            return Fail(app, "Show HEX: Datei nicht gefunden!");
        case HexPathKind::not_regular:
            return Fail(app, "Show HEX: Keine normale Datei (FIFO oder Geraet)!");
        case HexPathKind::regular:
            break;
    }
    const QFileInfo info(s.hexfile);
    Beep(app, kLoadBeepHz, kLoadBeepMs);
    const HexFileRead file = ReadHexFile(s.hexfile);
    if (file.error == HexFileError::too_large) {
        return Fail(app, "Show HEX: Datei zu gross (max 16 MiB)!");
    }
    if (file.error == HexFileError::not_regular) {
        return Fail(app, "Show HEX: Keine normale Datei (FIFO oder Geraet)!");
    }
    if (file.error != HexFileError::none) return Fail(app, "Show HEX: Datei nicht lesbar!");

    std::vector<uint8_t> buffer(static_cast<size_t>(kHexBufferBytes));
    const HexScan scan = ScanHexRecords(file.bytes, buffer);
    if (scan.lowest >= kHexBufferBytes) {
        SystemMessage(app, QStringLiteral("Show HEX: Keine Daten gefunden!"));
        return;
    }
    ReportProblems(app, scan);
    const int64_t start = scan.lowest & ~int64_t(15);
    const int64_t end = scan.highest;
    const int64_t count = end - start + 1;
    s.FlashViewText =
        QString::fromLatin1(reinterpret_cast<const char*>(buffer.data() + start), qsizetype(count));
    s.FlashViewBase = start;
    s.showhex_bytes = count;
    SystemMessage(app, QStringLiteral("Show HEX: ") + info.fileName() +
                           QStringLiteral("  Start=$") + Hex4(start) + QStringLiteral("  Ende=$") +
                           Hex4(end) + QStringLiteral("  ") + QString::number(count) +
                           QStringLiteral(" Bytes"));
    if (s.hexview_mode) {
        s.hexview_mode = false;
        SystemMessage(app, QStringLiteral("Show HEX: HEX-View wurde geschlossen."));
    }
    s.showhex_mode = true;
    s.showhex_top = 0;
    s.sel_start = s.sel_end = -1;
    DrawFlashView(app);
    UpdateTitle(app);
}

void ShowHexButton(App& app) {
    AppState& s = app.s;
    if (s.showhex_mode) {
        s.showhex_mode = false;
        s.sel_start = s.sel_end = -1;
        ShowHexSurface(app);
        SystemMessage(app, QStringLiteral("Show HEX OFF"));
        UpdateTitle(app);
    } else {
        ShowHexFile(app);
    }
    app.window->focus_input();
}

void ChooseHexFile(App& app) {
    if (!app.p.ask) return;
    const QString path = app.p.ask->open_file(QStringLiteral("Select HEX file"), app.s.hexfile,
                                              QStringLiteral("Intel HEX (*.hex)|*.hex|All|*.*"));
    if (!path.isEmpty()) {
        app.s.hexfile = QFileInfo(path).absoluteFilePath();
        SystemMessage(app, QStringLiteral("HEX: ") + app.s.hexfile);
        UpdateTitle(app);
        if (app.s.showhex_mode) ShowHexFile(app);
    }
    app.window->focus_input();
}

}  // namespace velko
