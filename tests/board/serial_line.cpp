// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_line.h"

#include <cmath>

namespace velko::board {
namespace {

// Level of the transmitted line at 'bit_time' bit periods after the start edge:
// low start bit, data LSB first, the parity bit, then high stop bits and idle.
bool LineLevel(uint8_t value, const FrameFormat& format, double bit_time) {
    if (bit_time < 0) return true;
    const int bit = static_cast<int>(std::floor(bit_time));
    if (bit == 0) return false;
    if (bit <= format.data_bits) return ((value >> (bit - 1)) & 1) != 0;
    if (format.parity && bit == format.data_bits + 1) {
        // Even parity: the bit makes the count of ones even.
        int ones = 0;
        for (int i = 0; i < format.data_bits; ++i) ones += (value >> i) & 1;
        return (ones & 1) != 0;
    }
    return true;
}

}  // namespace

uint64_t FrameCycles(uint64_t clock_hz, double baud, const FrameFormat& format) {
    if (baud <= 0) return 0;
    return static_cast<uint64_t>(
        std::llround(static_cast<double>(clock_hz) * format.bits() / baud));
}

std::vector<ReceivedChar> Resample(uint8_t value, double tx_baud, double rx_baud,
                                   const FrameFormat& tx_format, const FrameFormat& rx_format) {
    std::vector<ReceivedChar> out;
    if (tx_baud <= 0 || rx_baud <= 0) return out;
    // Work in transmitter bit periods; one receiver bit lasts 'ratio' of them.
    const double ratio = tx_baud / rx_baud;
    const double frame_end = tx_format.bits();
    // Candidate start edges: every high-to-low step of the sent frame.
    double search_from = 0;
    while (search_from < frame_end) {
        double edge = -1;
        for (int b = static_cast<int>(std::ceil(search_from)); b < frame_end; ++b) {
            if (!LineLevel(value, tx_format, b) && LineLevel(value, tx_format, b - 1)) {
                edge = b;
                break;
            }
        }
        if (edge < 0) break;
        auto sample = [&](int rx_bit) {
            return LineLevel(value, tx_format, edge + (rx_bit + 0.5) * ratio);
        };
        if (sample(0)) {  // start bit gone by its middle: noise, look further on
            search_from = edge + 0.5 * ratio;
            continue;
        }
        ReceivedChar rc;
        for (int i = 0; i < rx_format.data_bits && i < 8; ++i)
            if (sample(1 + i)) rc.value = static_cast<uint8_t>(rc.value | (1u << i));
        const int stop_at = 1 + rx_format.data_bits + (rx_format.parity ? 1 : 0);
        rc.framing_error = !sample(stop_at);
        out.push_back(rc);
        // The receiver hunts for the next start edge after its stop-bit sample.
        search_from = edge + (stop_at + 0.5) * ratio;
    }
    return out;
}

}  // namespace velko::board
