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

// 'runs' numbered from 'at' on.
std::vector<TextRun> Moved(std::span<const TextRun> runs, int64_t at) {
    std::vector<TextRun> out(runs.begin(), runs.end());
    for (TextRun& r : out) r.start += at;
    return out;
}

void Append(App& app, const QString& text, std::span<const TextRun> runs) {
    const int64_t start = app.terminal_appended;
    AppendCapped(app.s.TerminalText, text, kTerminalCap, kTerminalKeep);
    app.terminal_appended += text.size();
    if (!runs.empty()) app.terminal_runs.Add(runs, start, app.terminal_appended);
    app.terminal_runs.CutBefore(FirstNumber(app));
    if (!app.s.hexascii_mode) app.view->terminal_changed();
}
}  // namespace

void AppendTerminal(App& app, const QString& text, TextKind kind) {
    const TextRun run{app.terminal_appended, text.size(), kind};
    Append(app, text, std::span(&run, kind == TextKind::received ? 0 : 1));
}

void AppendStyled(App& app, const QString& text, std::span<const TextRun> styled) {
    Append(app, text, Moved(styled, app.terminal_appended));
}

void PutInFrontOfTerminal(App& app, const QString& received, std::span<const TextRun> styled) {
    // Counted as all old text cut and the whole appended again, so the view starts afresh.
    const int64_t old_first = FirstNumber(app);
    const int64_t old_size = app.s.TerminalText.size();
    app.terminal_appended += old_size + received.size() + old_size;
    ++app.terminal_replaced;
    app.s.TerminalText.prepend(received);
    std::vector<TextRun> runs = Moved(styled, FirstNumber(app));
    const std::vector<TextRun> kept =
        Moved(app.terminal_runs.runs(), FirstNumber(app) + received.size() - old_first);
    runs.insert(runs.end(), kept.begin(), kept.end());
    app.terminal_runs.Clear();
    app.terminal_runs.Add(runs, FirstNumber(app), app.terminal_appended);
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
