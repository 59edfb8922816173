// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

#include "terminal/macro_file.h"

namespace velko {

// One run of a sequence, step by step, as a state machine over the time and
// the bytes received: it says when a line is to be sent and when the run is
// over, and leaves the sending to its caller. A pause and the time of a wait
// count from when what was sent is out (the caller says so); a wait watches
// the bytes from the moment its step begins, so a quick answer is not missed.
class MacroRunner {
public:
    enum class Event {
        none,       // nothing to do until time passes, bytes arrive or a line is out
        send,       // send step()'s line, then Advance again
        done,       // every step was taken
        timed_out,  // step()'s text did not come in its time; the run is over
    };

    explicit MacroRunner(Macro macro);

    // What is due at 'now_ms'; 'sent_out' is true while nothing sent waits to
    // go out. Advance again after a send: the next step begins there.
    Event Advance(int64_t now_ms, bool sent_out);
    // Bytes received, in order, while the run goes on.
    void Received(std::span<const uint8_t> bytes);

    const QString& name() const { return macro_.name; }
    const MacroStep& step() const { return macro_.steps[size_t(index_)]; }
    int step_number() const { return int(index_) + 1; }  // from 1, as the status line shows it
    int step_count() const { return int(macro_.steps.size()); }
    // When the pause or the wait in progress runs out; -1 while none is timed.
    int64_t wake_at_ms() const;

private:
    void Next();

    Macro macro_;
    qsizetype index_ = 0;
    bool issued_ = false;      // the send step's line was handed over
    int64_t started_ms_ = -1;  // a pause's or a wait's time runs from here
    bool arrived_ = false;     // the wait's text came
    QByteArray tail_;          // the last bytes of the wait that may begin its text
};

}  // namespace velko
