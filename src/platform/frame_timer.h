// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace velko {

// A single-shot timer on the event loop's thread that runs out to the
// microsecond. The loop's own timers count whole milliseconds and wake up to
// one late, which stretches a 16.7 ms frame to about 17.5. Where the system
// gives no such timer, it falls back to those.
class FrameTimer {
public:
    explicit FrameTimer(std::function<void()> ran_out);
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Runs out 'us' from now (at once for 0 or less), in place of one on its way.
    void start_us(int64_t us);
    void stop();
    bool active() const { return active_; }

private:
    void expired();

    std::function<void()> ran_out_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer fallback_;
    bool active_ = false;
};

}  // namespace velko
