#include "terminal/export.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "app/messages.h"
#include "log/log_file.h"
#include "platform/atomic_file.h"
#include "terminal/hex_dump.h"
#include "terminal/hex_views.h"
#include "ui/main_window.h"

namespace velko {

void ExportTerminalText(App& app) {
    if (!app.p.files) return;
    const QString path = app.p.files->save_file(QStringLiteral("Save log display"),
                                                QStringLiteral("velko_export.txt"),
                                                QStringLiteral("Text (*.txt)|*.txt|All|*.*"));
    if (path.isEmpty()) return;
    const QString failed = "ERROR: Could not write " + path;
    const QString problem = LogPathProblem(path);
    if (!problem.isEmpty()) {
        SystemMessage(app, failed + ": " + problem);
        ErrorBeep(app);
        return;
    }
    const QString text = app.w ? app.w->terminal->toPlainText() : app.s.TerminalText;
    // Written whole or not at all: a full disk leaves an earlier export as it was.
    const FileResult written = WriteFileAtomically(path, text.toUtf8());
    if (!written.ok) {
        SystemMessage(app, failed + ": " + written.error);
        ErrorBeep(app);
        return;
    }
    SystemMessage(app, "Log saved: " + path);
}

void CopySelection(App& app) {
    MainWindow* w = app.w;
    if (!w) return;
    const AppState& s = app.s;
    if (w->canvas->hasFocus() && HexModeActive(s)) {
        if (s.sel_start == -1) return;
        const QString text = HexDumpText(ActiveViewText(s), std::min(s.sel_start, s.sel_end),
                                         std::max(s.sel_start, s.sel_end), ActiveViewBase(s));
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    } else if (w->terminal->hasFocus()) {
        w->terminal->copy();
    } else if (w->input->hasFocus()) {
        w->input->copy();
    }
}

}  // namespace velko
