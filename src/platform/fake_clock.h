// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"

namespace velko {

// Time stands still until a sleep or a test moves it.
class FakeClock : public Clock {
public:
    int64_t now_ms() override { return now_; }
    void sleep_ms(int64_t ms) override {
        if (ms > 0) now_ += ms;
        slept_ += ms > 0 ? ms : 0;
    }
    LocalTime local_now() override { return local_; }

    void advance(int64_t ms) { now_ += ms; }
    void set_local(const LocalTime& t) { local_ = t; }
    int64_t total_slept() const { return slept_; }

private:
    int64_t now_ = 1000000;
    int64_t slept_ = 0;
    LocalTime local_{2026, 12, 22, 14, 3, 7, 0};
};

}  // namespace velko
