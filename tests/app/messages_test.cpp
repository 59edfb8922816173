#include <gtest/gtest.h>

#include "app/messages.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "support/recording_view.h"

namespace velko {
namespace {

TEST(SystemMessage, AppendsSysLineOnlyWhileSysmsgIsOn) {
    FakeClock clock;
    FakeTone tone(&clock);
    RecordedApp app;
    app.p.clock = &clock;
    app.p.tone = &tone;
    app.s.TerminalText = "partial";
    SystemMessage(app, "Port closed.");
    EXPECT_EQ(app.s.TerminalText, "partial[SYS] Port closed.\n");
    app.s.sysmsg = 0;
    SystemMessage(app, "hidden");
    EXPECT_EQ(app.s.TerminalText, "partial[SYS] Port closed.\n");
    ErrorBeep(app);
    ASSERT_EQ(tone.calls.size(), 1u);
    EXPECT_EQ(tone.calls[0].hz, 100);
    EXPECT_EQ(tone.calls[0].ms, 10);
}

}  // namespace
}  // namespace velko
