// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>

#include "serial/connection.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/test_app.h"

namespace velko {
namespace {

struct Started : TestApp {
    Started() { StartUpCore(app); }
    void Clear() { app.s.TerminalText.clear(); }
};

TEST(Connection, FailedOpenTriesFiveTimesAndSaysWhy) {
    Started t;
    t.app.s.com = 3;
    t.app.s.port_paths[3] = "/dev/null";
    t.port.fail_opens = 5;
    t.port.open_errno = EACCES;
    t.Clear();
    const int64_t before = t.clock.now_ms();
    EXPECT_EQ(ConnectPort(t.app, 3, 115200), 0);
    ASSERT_EQ(t.port.opens.size(), 5u);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(t.port.opens[i].at_ms - t.port.opens[i - 1].at_ms, 150);
    EXPECT_EQ(t.clock.now_ms() - before, 5 * 150 + 10);  // five waits and the error beep
    EXPECT_TRUE(
        t.app.s.TerminalText.startsWith("[SYS] ERROR: COM3 @ 115200 failed to open! (WinErr=13"));
    EXPECT_TRUE(t.app.s.TerminalText.contains("dialout"));
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_EQ(t.app.s.open_port, 0);
}

TEST(Connection, VanishedOverridePathIsALostPortOtherRemovalsAreNot) {
    Started t;
    const QString link = t.dir.filePath("board");
    ASSERT_TRUE(QFile::link("/dev/null", link));
    t.app.s.port_paths[9] = link;
    t.app.s.com = 9;
    ASSERT_EQ(ConnectPort(t.app, 9, 115200), 1);
    t.Clear();
    t.app.s.device_removed = true;  // some other device went away
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.open_port, 9);
    EXPECT_FALSE(t.app.s.device_removed);
    QFile::remove(link);
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] WARNING: COM9 lost (USB disconnected) - port closed.\n");
    EXPECT_EQ(t.tone.calls.size(), 0u);
}

TEST(Connection, EntryNumberIsReadFromTheFourthCharacter) {
    struct Case {
        const char* entry;
        int64_t n;
    } const cases[] = {{"COM12", 12}, {"COM33 ttyACM0 Arduino Nano", 33}, {"COM", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ComFromEntry(c.entry), c.n) << c.entry;
}

}  // namespace
}  // namespace velko
