// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/arrival_signal.h"
#include "platform/clock.h"

class QSocketNotifier;

namespace velko {

// Runs the receive step as soon as the port's reader has queued bytes, rather
// than at the next 50 ms tick, and at most once a 60 Hz frame: a wake that
// comes sooner after the last step waits for the rest of the frame. While a
// step is on its way the reader does not wake the loop again, so a steady
// stream costs the loop one wake a frame at most. The loop's own thread runs
// every step; the reader thread only raises the signal.
class ReceiveWake {
public:
    static constexpr int64_t kFrameMs = 17;  // a 60 Hz frame, rounded up to whole ms

    ReceiveWake();
    ~ReceiveWake();
    ReceiveWake(const ReceiveWake&) = delete;
    ReceiveWake& operator=(const ReceiveWake&) = delete;

    // From now on a wake runs 'step' when 'may_step' allows (false: the loop
    // is held, and whoever holds it reads the port itself), timed on 'clock'.
    void start(Clock& clock, std::function<bool()> may_step, std::function<void()> step);
    // No more steps; a wake still under way is dropped.
    void stop();
    // What the port calls as bytes arrive, from any thread. It holds the
    // signal, not this object, so it may outlive it.
    std::function<void()> notice() const;

    // A step is on its way: woken and not yet run, or waiting for its frame.
    bool pending() const { return signal_->raised(); }
    // A receive step took bytes just now (a tick's too): the next waits for the frame.
    void stepped();
    // How long the step on its way still waits for its frame, in ms; -1 when none waits.
    int64_t waiting_ms() const;
    // The frame has passed: the step that waits for it runs. The frame timer calls it.
    void frame_passed();
    // Wakes that reached the loop, and the steps they ran.
    int64_t wakes() const { return wakes_; }
    int64_t steps() const { return steps_; }

private:
    // The signal's descriptor became readable.
    void woken();
    void run_step();

    std::shared_ptr<ArrivalSignal> signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer frame_;
    Clock* clock_ = nullptr;
    std::function<bool()> may_step_;
    std::function<void()> step_;
    bool stepped_before_ = false;
    bool waiting_ = false;  // a step waits for its frame
    int64_t last_step_ms_ = 0;
    int64_t waiting_until_ms_ = 0;
    int64_t wakes_ = 0;
    int64_t steps_ = 0;
};

}  // namespace velko
