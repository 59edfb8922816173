// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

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
    app.s.sysmsg = false;
    SystemMessage(app, "hidden");
    app.s.TerminalText += "partial";
    SystemMessage(app, "hidden");
    EXPECT_EQ(app.s.TerminalText, "line\n[SYS] Port closed.\npartial");
    ErrorBeep(app);
    ASSERT_EQ(tone.calls.size(), 1u);
    EXPECT_EQ(tone.calls[0].hz, 100);
    EXPECT_EQ(tone.calls[0].ms, 10);
}

// By default the message goes at the very end of the terminal text, also
// right after a line the device left open; with sysnewline on it starts a line
// of its own, and a line end already there is not doubled.
TEST(SystemMessage, GoesAtTheEndOrWithTheExtraOnALineOfItsOwn) {
    struct Case {
        const char *before, *plain, *own_line;
    };
    const Case cases[] = {
        {"", "[SYS] m\n", "[SYS] m\n"},
        {"partial", "partial[SYS] m\n", "partial\n[SYS] m\n"},
        {"[FF][FF]", "[FF][FF][SYS] m\n", "[FF][FF]\n[SYS] m\n"},
        {"line\r\n", "line\r\n[SYS] m\n", "line\r\n[SYS] m\n"},
        {"line\n", "line\n[SYS] m\n", "line\n[SYS] m\n"},
        // A CR ends the line; an LF after it would make two.
        {"line\r", "line\r[SYS] m\n", "line\r[SYS] m\n"},
        {"[SYS] a\n", "[SYS] a\n[SYS] m\n", "[SYS] a\n[SYS] m\n"},
    };
    for (const Case& c : cases) {
        for (const bool extra : {false, true}) {
            SCOPED_TRACE(std::string(c.before) + (extra ? " sysnewline" : ""));
            RecordedApp app;
            app.s.sysnewline = extra;
            app.s.TerminalText = c.before;
            SystemMessage(app, "m");
            const char* after = extra ? c.own_line : c.plain;
            EXPECT_EQ(app.s.TerminalText, after);
            EXPECT_EQ(app.recorded.terminal, after);
        }
    }
}

}  // namespace
}  // namespace velko
