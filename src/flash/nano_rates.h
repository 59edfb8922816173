// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velko {

// The two rates Nano bootloaders ship with: older boards 57600, newer 115200.
constexpr int64_t kOldNanoBaud = 57600;
constexpr int64_t kNewNanoBaud = 115200;

// The rate a board that does not answer at 'blbaud' most likely listens at.
constexpr int64_t OtherNanoRate(int64_t blbaud) {
    return blbaud == kOldNanoBaud ? kNewNanoBaud : kOldNanoBaud;
}

}  // namespace velko
