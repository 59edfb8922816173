// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messages.h"

#include "app/terminal_text.h"

#ifndef VELKO_BUILD_TIME
#define VELKO_BUILD_TIME "01.01.2026 00:00:00"
#endif

namespace velko {

void SystemMessage(App& app, const QString& text) {
    if (!app.s.sysmsg) return;
    // With the extra a line the device left open is ended here, in the
    // terminal text only, so the message is not read as the device's.
    const QString& shown = app.s.TerminalText;
    const bool line_open = !shown.isEmpty() && shown.back() != u'\n' && shown.back() != u'\r';
    const bool own_line = app.s.sysnewline && line_open;
    AppendTerminal(
        app, (own_line ? QStringLiteral("\n[SYS] ") : QStringLiteral("[SYS] ")) + text + QChar(10),
        TextKind::system);
}

void ToggleSystemMessages(AppState& s) {
    s.sysmsg = !s.sysmsg;
}

void Beep(App& app, int hz, int ms) {
    if (app.p.tone) app.p.tone->play(hz, ms);
}

void ErrorBeep(App& app) {
    Beep(app, kErrorBeepHz, kErrorBeepMs);
}

QString BuildStampText() {
    return QStringLiteral("Velko build: ") + QStringLiteral(VELKO_BUILD_TIME);
}

}  // namespace velko
