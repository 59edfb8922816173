// SPDX-License-Identifier: GPL-3.0-or-later
// A live baud change on the virtual Nano in real time: the open port moves to
// the new rate and back, and the board's sketch never notices.

#include <gtest/gtest.h>

#include "board_rig.h"
#include "terminal/receive.h"

namespace velko::e2e {
namespace {

constexpr int kGreetingMs = 15000;  // an upper bound for a board in real time
const QString kDemoGreeting = QStringLiteral("Velko demo board ready");

TEST(LiveBaudOnBoard, ThereAndBackLeavesTheSketchRunning) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived("count 1\r\n", kGreetingMs));
    const std::vector<std::string> resets = v.BoardResets();
    ASSERT_EQ(resets, std::vector<std::string>{"port opened"});

    const qsizetype before = v.app.s.RxText.size();
    ASSERT_EQ(SwitchBaud(v.app, 57600), 1);
    ASSERT_EQ(SwitchBaud(v.app, 115200), 1);
    // The sketch counts on where it was: no reset, no second greeting.
    ASSERT_TRUE(v.WaitForReceived("count", kGreetingMs, before));
    ASSERT_TRUE(v.WaitForReceived("\r\n", kGreetingMs, v.app.s.RxText.indexOf("count", before)));
    EXPECT_EQ(v.BoardResets(), resets);
    EXPECT_FALSE(v.app.s.RxText.mid(before).contains(kDemoGreeting));
    EXPECT_FALSE(v.app.s.RxText.mid(before).contains("count 1\r\n"));
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
}

}  // namespace
}  // namespace velko::e2e
