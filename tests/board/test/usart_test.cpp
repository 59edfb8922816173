// SPDX-License-Identifier: GPL-3.0-or-later
#include "usart.h"

#include <gtest/gtest.h>

namespace velko::board {
namespace {

// USART0 set up as the Nano's sketches and bootloader do: 115200 8N1 with U2X,
// UBRR 16, so a character takes 10 * 8 * 17 = 1360 cycles.
class UsartTest : public ::testing::Test {
protected:
    void SetUp() override {
        u.write(kUcsr0a, kU2x, 0);
        u.write(kUbrr0l, 16, 0);
        u.write(kUcsr0b, kRxen | kTxen, 0);
    }
    uint8_t status() { return u.read(kUcsr0a, 0); }

    Usart u;
};

TEST_F(UsartTest, ResetValuesFollowTheDatasheet) {
    Usart fresh;
    EXPECT_EQ(fresh.read(kUcsr0a, 0), kUdre);
    EXPECT_EQ(fresh.read(kUcsr0b, 0), 0);
    EXPECT_EQ(fresh.read(kUcsr0c, 0), 0x06);
    EXPECT_FALSE(fresh.receiver_enabled());
}

TEST_F(UsartTest, RateAndFrameFromTheRegisters) {
    EXPECT_NEAR(u.baud(16'000'000), 117647, 1);
    EXPECT_EQ(u.frame_cycles(), 1360u);
    u.write(kUcsr0a, 0, 0);  // U2X off doubles the divider
    EXPECT_EQ(u.frame_cycles(), 2720u);
    u.write(kUcsr0c, 0x2E, 0);  // even parity, 2 stop bits, 8 data bits
    EXPECT_EQ(u.format().bits(), 12);
    EXPECT_TRUE(u.format().parity);
}

TEST_F(UsartTest, ReceiverHoldsTwoInTheFifoAndOneInTheShiftRegister) {
    for (uint8_t v : {0x31, 0x32, 0x33}) u.receive({v, false});
    EXPECT_EQ(u.overruns(), 0u);
    EXPECT_TRUE(status() & kRxc);
    EXPECT_FALSE(status() & kDor);
    EXPECT_EQ(u.read(kUdr0, 0), 0x31);
    EXPECT_EQ(u.read(kUdr0, 0), 0x32);
    EXPECT_EQ(u.read(kUdr0, 0), 0x33);
    EXPECT_FALSE(status() & kRxc);
}

TEST_F(UsartTest, FourthCharacterOverrunsAndFlagsTheGap) {
    for (uint8_t v : {0x41, 0x42, 0x43, 0x44}) u.receive({v, false});
    EXPECT_EQ(u.overruns(), 1u);
    EXPECT_EQ(u.read(kUdr0, 0), 0x41);
    EXPECT_FALSE(status() & kDor) << "the FIFO's first two arrived in order";
    EXPECT_EQ(u.read(kUdr0, 0), 0x42);
    // 0x43 waited in the shift register and was overwritten by 0x44.
    EXPECT_TRUE(status() & kDor);
    EXPECT_EQ(u.read(kUdr0, 0), 0x44);
    EXPECT_FALSE(status() & (kDor | kRxc));
}

TEST_F(UsartTest, FramingErrorTravelsWithItsCharacter) {
    u.receive({0x00, true});
    u.receive({0x55, false});
    EXPECT_TRUE(status() & kFe);
    EXPECT_EQ(u.read(kUdr0, 0), 0x00);
    EXPECT_FALSE(status() & kFe);
    EXPECT_EQ(u.read(kUdr0, 0), 0x55);
}

TEST_F(UsartTest, ReceiverOffLosesAndFlushes) {
    u.receive({0x01, false});
    u.write(kUcsr0b, kTxen, 0);
    EXPECT_FALSE(status() & kRxc) << "disabling the receiver flushes its buffer";
    u.receive({0x02, false});
    u.write(kUcsr0b, kRxen | kTxen, 0);
    EXPECT_FALSE(status() & kRxc);
}

TEST_F(UsartTest, TransmitterSendsBackToBackAtTheFramePace) {
    std::vector<SentChar> sent;
    u.write(kUdr0, 'A', 1000);
    EXPECT_TRUE(status() & kUdre) << "the first goes straight into the shift register";
    u.write(kUdr0, 'B', 1010);
    EXPECT_FALSE(status() & kUdre);
    u.write(kUdr0, 'C', 1020);  // ignored: the buffer is full
    EXPECT_EQ(u.next_event(), 2360u);
    u.advance(2359, sent);
    EXPECT_TRUE(sent.empty());
    u.advance(2360, sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 'A');
    EXPECT_TRUE(status() & kUdre);
    EXPECT_FALSE(status() & kTxc) << "B is still going out";
    u.advance(10'000, sent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value, 'B');
    EXPECT_EQ(sent[1].end_cycle, 3720u) << "B starts when A's stop bit ends";
    EXPECT_TRUE(status() & kTxc);
    EXPECT_FALSE(u.next_event().has_value());
    u.write(kUcsr0a, kU2x | kTxc, 10'000);  // writing one clears TXC
    EXPECT_FALSE(status() & kTxc);
}

TEST_F(UsartTest, TransmitterOffIgnoresWrites) {
    u.write(kUcsr0b, kRxen, 0);
    u.write(kUdr0, 'X', 0);
    EXPECT_FALSE(u.next_event().has_value());
}

TEST_F(UsartTest, ResetCutsAnOngoingCharacter) {
    u.write(kUdr0, 'Z', 0);
    u.receive({0x11, false});
    u.reset();
    std::vector<SentChar> sent;
    u.advance(100'000, sent);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(u.read(kUcsr0a, 0), kUdre);
}

}  // namespace
}  // namespace velko::board
