#include "app/messages.h"

#include "app/terminal_text.h"

#ifndef VELKO_BUILD_TIME
#define VELKO_BUILD_TIME "01.01.2026 00:00:00"
#endif

namespace velko {

namespace {
constexpr int kErrorBeepHz = 100;
constexpr int kErrorBeepMs = 10;
}  // namespace

void SystemMessage(App& app, const QString& text) {
    if (app.s.sysmsg == 0) return;
    AppendTerminal(app, QStringLiteral("[SYS] ") + text + QChar(10));
}

void Beep(App& app, int hz, int ms) {
    if (app.p.tone) app.p.tone->play(hz, ms);
}

void ErrorBeep(App& app) { Beep(app, kErrorBeepHz, kErrorBeepMs); }

void BuildStamp(App& app) {
    SystemMessage(app, QStringLiteral("Velko build: ") + QStringLiteral(VELKO_BUILD_TIME));
}

}  // namespace velko
