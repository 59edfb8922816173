// SPDX-License-Identifier: GPL-3.0-or-later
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
    app.s.TerminalText = "line\n";
    SystemMessage(app, "Port closed.");
    EXPECT_EQ(app.s.TerminalText, "line\n[SYS] Port closed.\n");
    app.s.sysmsg = 0;
    SystemMessage(app, "hidden");
    app.s.TerminalText += "partial";
    SystemMessage(app, "hidden");
    EXPECT_EQ(app.s.TerminalText, "line\n[SYS] Port closed.\npartial");
    ErrorBeep(app);
    ASSERT_EQ(tone.calls.size(), 1u);
    EXPECT_EQ(tone.calls[0].hz, 100);
    EXPECT_EQ(tone.calls[0].ms, 10);
}

// Whatever the terminal text ends with, the message starts a line of its own;
// a line end already there is not doubled.
TEST(SystemMessage, StartsALineOfItsOwn) {
    struct Case {
        const char *before, *after;
    };
    const Case cases[] = {
        {"", "[SYS] m\n"},
        {"partial", "partial\n[SYS] m\n"},
        {"[FF][FF]", "[FF][FF]\n[SYS] m\n"},
        {"line\r\n", "line\r\n[SYS] m\n"},
        {"line\n", "line\n[SYS] m\n"},
        {"line\r", "line\r[SYS] m\n"},  // a CR ends the line; an LF after it would make two
        {"[SYS] a\n", "[SYS] a\n[SYS] m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        RecordedApp app;
        app.s.TerminalText = c.before;
        SystemMessage(app, "m");
        EXPECT_EQ(app.s.TerminalText, c.after);
        EXPECT_EQ(app.recorded.terminal, c.after);
    }
}

}  // namespace
}  // namespace velko
