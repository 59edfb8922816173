// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <array>
#include <functional>

namespace velko {

// The program's three timers by their numbers: all its periodic work runs
// from them.
enum class Timer {
    poll = 1,    // every 50 ms
    buffer = 2,  // every 2000 ms
    status = 3,  // every 1000 ms
};
inline constexpr std::array<Timer, 3> kAllTimers = {Timer::poll, Timer::buffer, Timer::status};

// The timers belong to the core, so an upload holds them with or without a
// window.
class Timers {
public:
    static constexpr std::array<int, 3> kPeriodsMs = {50, 2000, 1000};  // by number - 1

    Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // What a tick of a timer does.
    void set_work(std::function<void(Timer timer)> work) { work_ = std::move(work); }
    void start();
    void stop();
    // The poll timer runs: the loop is the program's own, not held by an upload.
    bool running() const { return timer(Timer::poll).isActive(); }
    // Stops them until resume(), which starts them again only if they ran
    // here: a run without them (a command line, a test) stays without.
    void hold();
    void resume();
    const QTimer& timer(Timer t) const { return timers_[size_t(int(t) - 1)]; }

private:
    std::array<QTimer, 3> timers_;
    std::function<void(Timer)> work_;
    bool held_running_ = false;
};

}  // namespace velko
