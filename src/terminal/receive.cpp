#include "terminal/receive.h"

namespace velko {

namespace {
constexpr int kTerminalCap = 200000;
constexpr int kTerminalKeep = 150000;
}  // namespace

void PollReceive(App&) {}

void AppendTerminal(App& app, const QString& text) {
    app.s.TerminalText += text;
    if (app.s.TerminalText.size() > kTerminalCap)
        app.s.TerminalText.remove(0, app.s.TerminalText.size() - kTerminalKeep);
}

}  // namespace velko
