// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "drive_modal.h"
#include "serial/board_reset.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// A fake clock that notes the Reset button's colour at every wait of the pulse sequence.
class ColourClock : public FakeClock {
public:
    explicit ColourClock(MainWindow& window) : window_(window) {}
    void sleep_ms(int64_t ms) override {
        seen.push_back(window_.Button(kResetButton)->palette().color(QPalette::Button).rgb() &
                       0xFFFFFF);
        FakeClock::sleep_ms(ms);
    }
    std::vector<unsigned> seen;

private:
    MainWindow& window_;
};

TEST(ResetButton, RedWhileThePulsesRunThenAtRest) {
    WindowApp t;
    ColourClock clock(t.window);
    t.app.p.clock = &clock;
    t.OpenPort(1);
    t.window.Button(kResetButton)->setFocus();
    DispatchControlEvent(t.window, kResetButton);
    EXPECT_EQ(clock.seen, std::vector<unsigned>(3, kResetButtonActiveRgb));
    EXPECT_EQ(t.window.Button(kResetButton)->palette().color(QPalette::Button),
              QColor::fromRgb(kResetButtonIdleRgb));
    EXPECT_EQ(t.port.dtr.size(), 4u);
    EXPECT_EQ(t.tone.count(3456), 1);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] Reset Arduino \n");
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
}

TEST(ResetButton, WithoutPortOnlyTheErrorBeep) {
    WindowApp t;
    ColourClock clock(t.window);
    t.app.p.clock = &clock;
    const QColor before = t.window.Button(kResetButton)->palette().color(QPalette::Button);
    DispatchControlEvent(t.window, kResetButton);
    EXPECT_TRUE(clock.seen.empty());
    EXPECT_EQ(t.window.Button(kResetButton)->palette().color(QPalette::Button), before);
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_EQ(t.app.s.TerminalText, "");
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
}

}  // namespace
}  // namespace velko
