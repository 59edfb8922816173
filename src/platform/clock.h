// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velko {

struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Monotonic time, sleeping and the local wall-clock time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now_ms() = 0;
    // The same time to the microsecond, where the clock has it.
    virtual int64_t now_us() { return now_ms() * 1000; }
    virtual void sleep_ms(int64_t ms) = 0;
    virtual LocalTime local_now() = 0;
};

class SystemClock : public Clock {
public:
    int64_t now_ms() override;
    int64_t now_us() override;
    void sleep_ms(int64_t ms) override;
    LocalTime local_now() override;
};

}  // namespace velko
