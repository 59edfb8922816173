// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// What the core tells whoever shows a run: the main window, a command-line run
// that prints lines, a test that records. Each call says what changed; the one
// shown reads App to show it. The core never asks a view anything back: what
// it needs to know from the user it asks through Asker (app.p.ask).
class View {
public:
    virtual ~View() = default;

    // TerminalText grew or was replaced: its first character is number
    // terminal_appended - its length of all characters ever appended.
    virtual void terminal_changed() = 0;
    // The page loop of an upload, a read-back or a flash read: 'done' of
    // 'total' pages of 'page_bytes' in 'elapsed_ms' since its first page.
    // A window shows it with the next paint_now, so it costs the loop nothing.
    virtual void flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                                int64_t elapsed_ms) = 0;
    // The page loops are over: the normal status line again. Told once more
    // at the very end, so it may come twice.
    virtual void flash_progress_over() = 0;
};

// What only a window shows: its title and captions, the hex views, the plot,
// the port list, the status line and its keyboard focus. A run without a
// window has NoWindow() here.
class WindowView {
public:
    virtual ~WindowView() = default;

    // What the title and the button captions show changed: the port and its
    // state (a connection attempt too), the rates, the HEX file, log, echo or
    // a hex mode.
    virtual void state_changed() = 0;
    // The hex views: which one is on (none: the terminal shows), its scroll
    // position (hex_scroll) and its selection.
    virtual void hex_view_changed() = 0;
    // The plot opened or closed (plot_mode), or what it holds changed: new
    // samples, or none after a Clear.
    virtual void plot_changed() = 0;
    // The port list's entries or its selection (port_list).
    virtual void port_list_changed() = 0;
    // A reset pulse runs (true) or is over (false); no events run meanwhile.
    virtual void reset_pulse(bool on) = 0;
    // Timer 3's status line.
    virtual void status_line(const QString& text) = 0;
    // An upload holds the loop: show what changed so far, take no input.
    virtual void paint_now() = 0;
    // The keyboard goes back to the input line, as every button handler ends.
    virtual void focus_input() = 0;
    // A file going out: 'done' of its 'total' bytes taken by the port in
    // 'elapsed_ms' since it began. Told at every poll tick while it runs.
    virtual void send_progress(int64_t done, int64_t total, int64_t elapsed_ms) = 0;
    // The file send is over: the normal status line again.
    virtual void send_progress_over() = 0;
};

// The window of a run that has none (the command line): there is nothing to show.
WindowView& NoWindow();

}  // namespace velko
