// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/terminal_text.h"

#include <vector>

#include "app/capped_text.h"

namespace velko {

namespace {
constexpr qsizetype kTerminalCap = 200000;
constexpr qsizetype kTerminalKeep = 150000;

int64_t FirstNumber(const App& app) {
    return app.terminal_appended - app.s.TerminalText.size();
}
}  // namespace

void AppendTerminal(App& app, const QString& text, TextKind kind) {
    const int64_t start = app.terminal_appended;
    AppendCapped(app.s.TerminalText, text, kTerminalCap, kTerminalKeep);
    app.terminal_appended += text.size();
    if (kind != TextKind::received) {
        const TextRun run{start, text.size(), kind};
        app.terminal_runs.Add(std::span(&run, 1), start, run.end());
    }
    app.terminal_runs.CutBefore(FirstNumber(app));
    if (!app.s.hexascii_mode) app.view->terminal_changed();
}

void PutInFrontOfTerminal(App& app, const QString& received) {
    // Counted as all old text cut and the whole appended again, so the view starts afresh.
    const int64_t old_first = FirstNumber(app);
    const int64_t old_size = app.s.TerminalText.size();
    app.terminal_appended += old_size + received.size() + old_size;
    ++app.terminal_replaced;
    app.s.TerminalText.prepend(received);
    const int64_t moved = FirstNumber(app) + received.size() - old_first;
    std::vector<TextRun> kept(app.terminal_runs.runs().begin(), app.terminal_runs.runs().end());
    for (TextRun& r : kept) r.start += moved;
    app.terminal_runs.Clear();
    app.terminal_runs.Add(kept, FirstNumber(app), app.terminal_appended);
    app.view->terminal_changed();
}

void ReplaceTerminalText(App& app, const QString& text) {
    // Counted as all old text cut and the new text appended, so the view starts afresh.
    app.terminal_appended += app.s.TerminalText.size() + text.size();
    ++app.terminal_replaced;
    app.s.TerminalText = text;
    app.terminal_runs.Clear();
    app.view->terminal_changed();
}

void ClearTerminalText(App& app) {
    app.s.TerminalText.clear();
    ++app.terminal_replaced;
    app.terminal_runs.Clear();
    app.view->terminal_changed();
}

}  // namespace velko
