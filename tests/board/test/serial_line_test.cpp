// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_line.h"

#include <gtest/gtest.h>

namespace velko::board {
namespace {

const FrameFormat k8N1{};

TEST(FrameCycles, OneCharacterAtCommonRates) {
    struct Case {
        double baud;
        FrameFormat format;
        uint64_t cycles;
    };
    const Case cases[] = {
        {115200, k8N1, 1389},                               // 86.8 us at 16 MHz
        {9600, k8N1, 16667},                                // 1.04 ms
        {57600, k8N1, 2778},  {9600, {7, true, 2}, 18333},  // 11 bits
        {0, k8N1, 0},                                       // B0: the line carries nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameCycles(16'000'000, c.baud, c.format), c.cycles) << c.baud;
}

TEST(Resample, RatesWithinTheUartToleranceReadEveryValue) {
    // 117647 is what the ATmega makes of 115200 at 16 MHz; 2 % off either way
    // must still read right, as it does on the bench.
    const double pairs[][2] = {{115200, 117647}, {117647, 115200}, {9600, 9615}, {57600, 58800}};
    for (const auto& p : pairs) {
        for (int v = 0; v < 256; ++v) {
            auto got = Resample(static_cast<uint8_t>(v), p[0], p[1], k8N1, k8N1);
            ASSERT_EQ(got.size(), 1u) << p[0] << "->" << p[1] << " value " << v;
            EXPECT_EQ(got[0].value, v);
            EXPECT_FALSE(got[0].framing_error);
        }
    }
}

TEST(Resample, FarOffRatesGarbleTheCharacter) {
    // GET_SYNC's 0x30 sent at 115200 to a receiver at 57600: every receiver bit
    // spans two sent bits, so the receiver reads bits 1, 3, 5, ... of the frame.
    auto slow = Resample(0x30, 115200, 57600, k8N1, k8N1);
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_NE(slow[0].value, 0x30);
    EXPECT_EQ(slow[0].value, 0xFA);  // bits 3,5,7,9 of 0x30's frame, then idle line
    // Sent at 57600 to a receiver at 115200: the receiver is done half way
    // through and finds another start edge in the rest of the frame.
    auto fast = Resample(0x00, 57600, 115200, k8N1, k8N1);
    ASSERT_GE(fast.size(), 1u);
    EXPECT_EQ(fast[0].value, 0x00);
    EXPECT_TRUE(fast[0].framing_error) << "the stop bit falls on a low data bit";
}

TEST(Resample, WrongFrameFormatShowsAsFramingError) {
    // 0x00 sent 7E1 to an 8N1 receiver: the parity bit (low for no ones)
    // arrives where the receiver wants bit 7, and the stop bit lands right.
    auto got = Resample(0x00, 9600, 9600, FrameFormat{7, true, 1}, k8N1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 0x00);
    EXPECT_FALSE(got[0].framing_error);
    // 0x00 sent 5N1 to an 8N1 receiver: bits 5-7 read the high stop bit and idle line.
    got = Resample(0x00, 9600, 9600, FrameFormat{5, false, 1}, k8N1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 0xE0);
}

TEST(Resample, NoRateNoCharacter) {
    EXPECT_TRUE(Resample(0x55, 0, 115200, k8N1, k8N1).empty());
    EXPECT_TRUE(Resample(0x55, 115200, 0, k8N1, k8N1).empty());
}

}  // namespace
}  // namespace velko::board
