// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <array>
#include <functional>

namespace velko {

// Timers 1 (50 ms), 2 (2000 ms) and 3 (1000 ms): all the program's periodic
// work runs from them. They belong to the core, so an upload holds them with
// or without a window.
class Timers {
public:
    static constexpr std::array<int, 3> kPeriodsMs = {50, 2000, 1000};

    Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // What a tick of timer n (1 to 3) does.
    void set_work(std::function<void(int timer)> work) { work_ = std::move(work); }
    void start();
    void stop();
    // Timer 1 runs: the loop is the program's own, not held by an upload.
    bool running() const { return timers_[0].isActive(); }
    // Stops them until resume(), which starts them again only if they ran
    // here: a run without them (a command line, a test) stays without.
    void hold();
    void resume();
    const QTimer& timer(int n) const { return timers_[size_t(n - 1)]; }

private:
    std::array<QTimer, 3> timers_;
    std::function<void(int)> work_;
    bool held_running_ = false;
};

}  // namespace velko
