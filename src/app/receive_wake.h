// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/arrival_signal.h"
#include "platform/clock.h"
#include "platform/frame_timer.h"

class QSocketNotifier;

namespace velko {

// Runs the receive step as soon as the port's reader has queued bytes, rather
// than at the next 50 ms tick, and at most once a 60 Hz frame. After a step
// that took bytes the signal stays up for the rest of the frame: what arrives
// meanwhile wakes nobody, and the frame's end takes it in one step. So a
// steady stream costs the loop one wake a frame and the reader none, and a
// lone line is taken the moment it comes. Time is the clock's: a clock that
// stands still holds a waiting step until it moves. Every step runs on the
// loop's thread; the reader thread only raises the signal.
class ReceiveWake {
public:
    static constexpr int64_t kFrameUs = 16667;  // a 60 Hz frame
    static constexpr int64_t kFrameMs = 17;     // whole ms in which a frame surely passes

    ReceiveWake();
    ~ReceiveWake();
    ReceiveWake(const ReceiveWake&) = delete;
    ReceiveWake& operator=(const ReceiveWake&) = delete;

    // From now on a wake runs 'step' (which returns the bytes it took) when
    // 'may_step' allows: false while the loop is held by one that reads the
    // port itself.
    void start(Clock& clock, std::function<bool()> may_step, std::function<int64_t()> step);
    // No more steps; one on its way is dropped.
    void stop();
    // What the port calls as bytes arrive, from any thread. It holds the
    // signal, not this object, so it may outlive it.
    std::function<void()> notice() const;

    // A step is on its way: woken and not yet run, or waiting for its frame.
    bool pending() const { return step_ && signal_->raised(); }
    // The tick asks before its own receive step: true when a step waits for
    // its frame's end, which then takes what the tick would (one step, one
    // paint). A wait the tick started, or one it has already left alone once,
    // is no reason: a frame shorter than a tick never outlives one unless the
    // clock stands still.
    bool tick_defers();
    // A receive step of its own (the tick's) took bytes just now: what comes
    // in the rest of its frame waits for the frame's end, as after a wake's.
    void stepped();
    // How long the step on its way still waits for its frame, in whole ms
    // rounded up; -1 when none waits.
    int64_t waiting_ms() const;
    // The frame timer ran out: the step that waits runs once the clock says
    // the frame has passed.
    void frame_passed();
    // Wakes that reached the loop, and the steps they ran.
    int64_t wakes() const { return wakes_; }
    int64_t steps() const { return steps_; }

private:
    bool may_step() const { return step_ && may_step_ && may_step_(); }
    int64_t frame_left_us() const;
    // The signal's descriptor became readable.
    void woken();
    void step_now();
    void wait_for_frame();

    std::shared_ptr<ArrivalSignal> signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    FrameTimer frame_;
    Clock* clock_ = nullptr;
    std::function<bool()> may_step_;
    std::function<int64_t()> step_;
    bool stepped_before_ = false;
    bool stepping_ = false;  // the step runs (and may run a loop of its own)
    bool waiting_ = false;   // a step waits for its frame, the signal held up
    int64_t last_step_us_ = 0;
    int64_t wait_number_ = 0;  // counts the waits begun
    int64_t tick_saw_ = 0;     // the wait the tick last left alone or began
    int64_t wakes_ = 0;
    int64_t steps_ = 0;
};

}  // namespace velko
