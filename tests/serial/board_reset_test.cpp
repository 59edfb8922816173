// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "serial/board_reset.h"
#include "support/test_app.h"

namespace velko {
namespace {

struct ResetFixture : TestApp {
    void OpenPort() { TestApp::OpenPort(4); }
    // DTR changes as (level, ms since t0).
    std::vector<std::pair<bool, int64_t>> Dtr(int64_t t0) const {
        std::vector<std::pair<bool, int64_t>> out;
        for (const DtrChange& d : port.dtr) out.emplace_back(d.on, d.at_ms - t0);
        return out;
    }
};

using Dtr = std::vector<std::pair<bool, int64_t>>;

TEST(ResetButton, TwoTenMillisecondPulsesFiftyApartThenTheBeep) {
    ResetFixture f;
    f.OpenPort();
    const int64_t t0 = f.clock.now_ms();
    ResetButtonPressed(f.app);
    EXPECT_EQ(f.Dtr(t0), (Dtr{{true, 0}, {false, 10}, {true, 60}, {false, 70}}));
    EXPECT_EQ(f.app.s.TerminalText, "[SYS] Reset Arduino \n");
    ASSERT_EQ(f.tone.calls.size(), 1u);
    EXPECT_EQ(f.tone.calls[0].hz, 3456);
    EXPECT_EQ(f.tone.calls[0].ms, 22);
    EXPECT_EQ(f.tone.calls[0].at_ms - t0, 70);
    // The view shows the pulse from before the first edge to after the last.
    EXPECT_EQ(f.view.calls, (std::vector<std::string>{"terminal", "reset on", "reset off"}));
}

TEST(ResetButton, WithoutAPortOnlyTheErrorBeep) {
    ResetFixture f;
    ResetButtonPressed(f.app);
    EXPECT_TRUE(f.port.dtr.empty());
    EXPECT_TRUE(f.app.s.TerminalText.isEmpty());
    EXPECT_EQ(f.view.count("reset on"), 0);
    ASSERT_EQ(f.tone.calls.size(), 1u);
    EXPECT_EQ(f.tone.calls[0].hz, 100);
}

TEST(ResetBoard, PulseOnHalfAPulseOffPulseOnThenOff) {
    const struct {
        int pulse;
        Dtr expected;
    } cases[] = {
        {100, {{true, 0}, {false, 100}, {true, 150}, {false, 250}}},
        {75, {{true, 0}, {false, 75}, {true, 112}, {false, 187}}},
        {1, {{true, 0}, {false, 1}, {true, 1}, {false, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pulse);
        ResetFixture f;
        f.OpenPort();
        const int64_t t0 = f.clock.now_ms();
        ResetBoard(f.app, c.pulse);
        EXPECT_EQ(f.Dtr(t0), c.expected);
        EXPECT_EQ(f.clock.now_ms() - t0, c.expected.back().second);
        EXPECT_EQ(f.app.s.TerminalText, "[SYS] Reset Arduino!\n");
        EXPECT_TRUE(f.tone.calls.empty());
        EXPECT_EQ(f.view.calls, (std::vector<std::string>{"terminal", "reset on", "reset off"}));
    }
}

TEST(ResetBoard, WithoutAPortNothingHappens) {
    ResetFixture f;
    const int64_t t0 = f.clock.now_ms();
    ResetBoard(f.app, 100);
    EXPECT_TRUE(f.port.dtr.empty());
    EXPECT_TRUE(f.app.s.TerminalText.isEmpty());
    EXPECT_TRUE(f.tone.calls.empty());
    EXPECT_EQ(f.clock.now_ms(), t0);
}

TEST(ResetBoard, AQuietResetStillPulses) {
    ResetFixture f;
    f.OpenPort();
    f.app.s.sysmsg = false;
    ResetBoard(f.app, 100);
    ResetButtonPressed(f.app);
    EXPECT_EQ(f.port.dtr.size(), 8u);
    EXPECT_TRUE(f.app.s.TerminalText.isEmpty());
}

}  // namespace
}  // namespace velko
