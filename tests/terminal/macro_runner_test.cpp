// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/macro_runner.h"

#include <gtest/gtest.h>

#include <string_view>

namespace velko {
namespace {

using Event = MacroRunner::Event;

// Parses one line and returns its first macro. A count other than one fails the test with the line
// in the message, and an empty result gives a default Macro, so the index never reads past the
// end.
Macro One(const char* line) {
    MacroFile file = ParseMacroFile(QByteArrayView(line));
    EXPECT_EQ(file.macros.size(), 1u) << line;
    return file.macros.empty() ? Macro{} : file.macros[0];
}

void Feed(MacroRunner& run, std::string_view bytes) {
    run.Received(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Not zero, so a wake time that left out the clock would differ from the expected sums.
constexpr int64_t kT0 = 1000000;

TEST(MacroRunner, SendsWaitsAndPausesInTurnTimedFromWhenTheLineIsOut) {
    MacroRunner run(One("init = send AT | wait 1000 OK | pause 200 | send ATI"));
    EXPECT_EQ(run.step_count(), 4);
    ASSERT_EQ(run.Advance(kT0, true), Event::send);
    EXPECT_EQ(run.step().text, "AT");
    EXPECT_EQ(run.step_number(), 1);

    // The wait begins with the send, but its time only once the line is out.
    EXPECT_EQ(run.Advance(kT0, false), Event::none);
    // The step is already the wait, yet -1 shows that no wake time is set while the line is still
    // going out.
    EXPECT_EQ(run.step_number(), 2);
    EXPECT_EQ(run.wake_at_ms(), -1);
    Feed(run, "O");  // the answer's start, while the line still goes out
    EXPECT_EQ(run.Advance(kT0 + 5000, false), Event::none);
    EXPECT_EQ(run.Advance(kT0 + 5000, true), Event::none);
    // The 1000 ms count from the first Advance told that the line is out: 5000 + 1000 = 6000 after
    // kT0. The "O" fed before that still counts, since the "K" fed next completes the match.
    EXPECT_EQ(run.wake_at_ms(), kT0 + 6000);
    Feed(run, "K\r\n");

    // The pause counts from this call on.
    EXPECT_EQ(run.Advance(kT0 + 5001, true), Event::none);
    EXPECT_EQ(run.step_number(), 3);
    // 5001 + 200 = 5201: the pause runs from the call that saw the answer, not from when the bytes
    // came in.
    EXPECT_EQ(run.wake_at_ms(), kT0 + 5201);
    EXPECT_EQ(run.Advance(kT0 + 5200, true), Event::none);
    ASSERT_EQ(run.Advance(kT0 + 5201, true), Event::send);
    EXPECT_EQ(run.step().text, "ATI");
    // No step follows the last send, so the run is done even though that line is not out yet.
    EXPECT_EQ(run.Advance(kT0 + 5201, false), Event::done);
}

TEST(MacroRunner, AWaitRunsOutAtItsTimeAndNamesItsStep) {
    MacroRunner run(One("a = send AT | wait 1000 OK[0D] | send never"));
    ASSERT_EQ(run.Advance(kT0, true), Event::send);
    EXPECT_EQ(run.Advance(kT0, true), Event::none);
    Feed(run, "OK");  // without the CR it waits for
    // Lower case, and then a space between the letters: neither matches, so case counts and the
    // bytes must be adjacent.
    Feed(run, "ok\r");
    Feed(run, "O K\r");
    EXPECT_EQ(run.Advance(kT0 + 999, true), Event::none);
    ASSERT_EQ(run.Advance(kT0 + 1000, true), Event::timed_out);
    // The run stays on the wait after a timeout, so its number and its text as written can still
    // be read for a message.
    EXPECT_EQ(run.step_number(), 2);
    EXPECT_EQ(run.step().text, "OK[0D]");
}

TEST(MacroRunner, WhatAWaitSeesStartsWithItsStep) {
    struct Case {
        const char* name;
        const char* before;  // received while the pause before the wait runs
        const char* during;  // received once the wait began
        bool found;
    };
    const Case cases[] = {
        {"the text before the step does not count", "OK", "", false},
        {"half before, half after: not since the step began", "O", "K", false},
        {"in one piece after", "", "xxOKxx", true},
        {"byte by byte after", "", "O|K", true},
        {"in the middle of a long stream", "", "................................OK......", true},
    };
    for (const Case& c : cases) {
        MacroRunner run(One("a = send X | pause 10 | wait 100 OK"));
        ASSERT_EQ(run.Advance(kT0, true), Event::send);
        EXPECT_EQ(run.Advance(kT0, true), Event::none);
        Feed(run, c.before);
        // This call ends the pause and begins the wait, so the wait's 100 ms run out at kT0 + 110.
        // Bytes fed earlier belong to the pause.
        EXPECT_EQ(run.Advance(kT0 + 10, true), Event::none);
        ASSERT_EQ(run.step_number(), 3) << c.name;
        for (const char* p = c.during; *p; ++p)
            if (*p != '|') Feed(run, std::string_view(p, 1));
        // The time is up at this very call, but a match received before it wins over the timeout.
        EXPECT_EQ(run.Advance(kT0 + 110, true), c.found ? Event::done : Event::timed_out) << c.name;
    }
}

TEST(MacroRunner, APauseOfNothingAndTwoSendsInARow) {
    MacroRunner run(One("a = send 1 | pause 0 | send 2 | send 3"));
    ASSERT_EQ(run.Advance(kT0, true), Event::send);
    EXPECT_EQ(run.Advance(kT0, false), Event::none) << "a pause waits for the line to be out";
    // Once the line is out, a zero pause begins and ends within one Advance, which goes straight
    // on to the next send.
    ASSERT_EQ(run.Advance(kT0, true), Event::send);
    EXPECT_EQ(run.step().text, "2");
    ASSERT_EQ(run.Advance(kT0, false), Event::send) << "a send does not wait for the one before";
    EXPECT_EQ(run.step().text, "3");
    EXPECT_EQ(run.Advance(kT0, false), Event::done);
}

}  // namespace
}  // namespace velko
