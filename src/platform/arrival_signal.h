// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

namespace velko {

// A flag that any thread raises and the event loop's thread watches through a
// descriptor. While it is up, raising it again costs nothing, so a thread that
// raises it for every arrival wakes the loop once until the loop lowers it.
class ArrivalSignal {
public:
    ArrivalSignal();
    ~ArrivalSignal();
    ArrivalSignal(const ArrivalSignal&) = delete;
    ArrivalSignal& operator=(const ArrivalSignal&) = delete;

    // Readable while a raise waits to be seen; -1 when the system gave none,
    // and then the flag never goes up.
    int fd() const { return fd_; }
    // Any thread: up; true when it was down (and the descriptor became readable).
    bool raise();
    // The loop's thread, once fd() was readable: the descriptor is read
    // empty, the flag stays up.
    void drain();
    // The flag goes down: the next raise() makes the descriptor readable again.
    void lower() { up_.store(false, std::memory_order_release); }
    // The loop's thread: up without making the descriptor readable, so that
    // raises until lower() cost nothing and wake nobody.
    void hold() { up_.store(true, std::memory_order_release); }
    bool raised() const { return up_.load(std::memory_order_acquire); }

private:
    int fd_ = -1;
    std::atomic<bool> up_{false};
};

}  // namespace velko
