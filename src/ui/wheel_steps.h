// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

// Adds up wheel movement in eighths of a degree (120 = one notch) until whole
// notches result, so touchpads that send small steps still scroll.
class WheelSteps {
public:
    // Returns the whole notches now complete (signed); keeps the remainder.
    int Add(int angle_delta) {
        rest_ += angle_delta;
        const int notches = rest_ / 120;  // truncates toward zero
        rest_ -= notches * 120;
        return notches;
    }
    void Reset() { rest_ = 0; }

private:
    int rest_ = 0;
};

}  // namespace velko
