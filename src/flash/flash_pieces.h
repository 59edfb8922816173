// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "app/view.h"
#include "flash/stk500.h"

// What an upload and a flash read are given: the line to the bootloader,
// where their lines go, what they ask of the program around them, the view
// for their progress and the settings they use. Nothing else is in reach.
namespace velko {

// A progress line in a page loop every this many pages.
constexpr int64_t kProgressEveryPages = 8;
// A paint of the window with a new line costs a few milliseconds that the
// board does not wait for, so in a page loop the window is brought up to
// date four times a second, not at every progress line (seven a second).
constexpr int64_t kProgressPaintMs = 250;

// Where the lines of a run go, and its beeps: the program's system messages
// and tone, or a test's record of them.
class FlashOutput {
public:
    virtual ~FlashOutput() = default;
    // "[SYS] " + text at the end of the terminal text, while sysmsg is on.
    virtual void message(const QString& text) = 0;
    virtual void beep(int hz, int ms) = 0;
    // The one sound of every failure.
    void error_beep();
};

// What a run asks of the program it runs in, beyond its lines: each is
// something only the program can do, for it touches the terminal, the
// timers, the window or the connection's state.
class FlashHost : public FlashOutput {
public:
    // While the run holds the loop and the timers, the window shows what was
    // written so far without taking any input. Before the timers are held it
    // does nothing: the loop paints anyway once the handler returns.
    virtual void paint() = 0;
    // Holds the timers. What the sketch already sent goes to the terminal
    // first: the sync's flush would otherwise throw it away.
    virtual void hold() = 0;
    // The timers run again and the window shows the port as it really is.
    virtual void resume() = 0;
    // The live baud switch of the open port, with its messages: what came at
    // the old rate is taken in first. False when it failed; the port is
    // closed then.
    virtual bool switch_baud(int64_t rate) = 0;
    // Resets the board into its bootloader: DTR pulses of 'pulse_ms', with
    // the reset's message.
    virtual void reset_board(int pulse_ms) = 0;
    // The port's device is gone: the lost-port message, and the port closed.
    virtual void close_lost_port() = 0;
};

// The settings a run uses, as they were when it began.
struct FlashSettings {
    int64_t termbaud = 115200;
    int64_t pagesize = 128;
    bool verify = false;
    QString hexfile;
};

// The pieces an upload or a flash read drives, and the steps they share.
struct FlashPieces {
    StkLink link;  // the port, the clock, the bootloader's rates and time-outs
    FlashHost& host;
    View& view;  // the page loops' progress
    FlashSettings settings;
    QString port_name;       // how messages name the port: "COM5", or the command line's path
    bool port_open = false;  // a port was open when the run began
    // The last signature read found the extended bootloader: a run's own read
    // replaces what an earlier one found, a read that fails leaves it.
    bool extended = false;

    int64_t now() const { return link.clock.now_ms(); }
    // A system message, shown at once.
    void say(const QString& text);
    // A system message with 'beeps' error beeps, shown at once.
    void fail(const QString& text, int beeps = 1);
    // Tells the view how far a page loop that began at 'started_ms' is; the
    // window paints it in the next wait for the board.
    void progress(int64_t done, int64_t total, int64_t page_bytes, int64_t started_ms);
    // The next wait for a reply byte paints the window first.
    void paint_while_waiting();
};

}  // namespace velko
