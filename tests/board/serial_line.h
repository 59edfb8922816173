// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wire between the host's serial adapter and the board's USART: how long a
// character takes, and what a receiver makes of a character sent at another
// bit rate.

#include <cstdint>
#include <vector>

namespace velko::board {

// Shape of one asynchronous character on the line.
struct FrameFormat {
    int data_bits = 8;
    bool parity = false;
    int stop_bits = 1;

    // Start bit, data, parity and stop bits.
    int bits() const { return 1 + data_bits + (parity ? 1 : 0) + stop_bits; }
};

struct ReceivedChar {
    uint8_t value = 0;
    bool framing_error = false;  // the stop bit was sampled low
};

// Cycles of a 'clock_hz' clock that one character at 'baud' occupies, rounded to
// the nearest cycle. 0 for a rate of 0 (a line that carries nothing).
uint64_t FrameCycles(uint64_t clock_hz, double baud, const FrameFormat& format);

// What a receiver clocked at 'rx_baud' reads from one character 'value' that a
// transmitter sent at 'tx_baud', the line being idle before and after it. The
// receiver takes the falling edge as the start of a frame and samples each bit in
// its own bit middle, as a UART does; a start bit that is high again at its
// middle is a glitch, not a frame. Rates within a few percent of each other read
// the character as sent; far-off rates read garbage, several characters or
// none, as real hardware does. Data bits beyond 8 are not modelled.
std::vector<ReceivedChar> Resample(uint8_t value, double tx_baud, double rx_baud,
                                   const FrameFormat& tx_format, const FrameFormat& rx_format);

}  // namespace velko::board
