#include "app/terminal_text.h"

#include "app/capped_text.h"

namespace velko {

namespace {
constexpr qsizetype kTerminalCap = 200000;
constexpr qsizetype kTerminalKeep = 150000;
}  // namespace

void AppendTerminal(App& app, const QString& text) {
    AppendCapped(app.s.TerminalText, text, kTerminalCap, kTerminalKeep);
    app.terminal_appended += text.size();
    if (app.s.hexascii_mode == 0) app.view->terminal_changed();
}

void ReplaceTerminalText(App& app, const QString& text) {
    // Counted as all old text cut and the new text appended, so the view starts afresh.
    app.terminal_appended += app.s.TerminalText.size() + text.size();
    app.s.TerminalText = text;
    app.view->terminal_changed();
}

}  // namespace velko
