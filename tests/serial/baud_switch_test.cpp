// SPDX-License-Identifier: GPL-3.0-or-later
// The live switch as the terminal uses it: serial/baud_switch reopens the port.
#include "terminal/live_baud.h"

// Kernel termios2 only: <termios.h> clashes with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "session/startup.h"
#include "support/pty_pair.h"
#include "support/test_app.h"
#include "terminal/receive.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {
namespace {

constexpr int kArriveMs = 2000;  // upper bound for the kernel to pass bytes across; never reached

struct Window : TestApp {
    Window() {
        StartUpCore(app);
        app.s.TerminalText.clear();
    }
    // The COM button and the title, as the view was last told, say the port is
    // open, and both agree with the port's real state.
    bool ShowsOpen() {
        EXPECT_TRUE(view.ShowsPortState()) << view.com_button.toStdString();
        return view.ShowsOpen();
    }
};

TEST(SwitchBaud, ReopensTheSamePortAtTheNewRate) {
    Window t;
    t.OpenPort(4);
    const size_t opens = t.port.opens.size();
    EXPECT_EQ(SwitchBaud(t.app, 250000), 1);  // not a standard rate: passed on unchanged
    ASSERT_EQ(t.port.opens.size(), opens + 1);
    EXPECT_EQ(t.port.opens.back().device, "/dev/null");
    EXPECT_EQ(t.port.opens.back().baud, 250000);
    EXPECT_EQ(t.port.closes, 1);
    EXPECT_EQ(t.app.s.open_port, 4);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] Baud switched to 250000\n");
    EXPECT_TRUE(t.ShowsOpen());
    EXPECT_TRUE(t.tone.calls.empty());
}

TEST(SwitchBaud, AttemptsUntilTheFirstSuccessOrFive) {
    struct Case {
        int failing_opens;
        size_t attempts;
        bool ok;
    };
    const Case cases[] = {{0, 1, true}, {2, 3, true}, {4, 5, true}, {5, 5, false}, {9, 5, false}};
    for (const Case& c : cases) {
        Window t;
        t.OpenPort(2);
        const size_t before = t.port.opens.size();
        t.port.fail_opens = c.failing_opens;
        const int64_t start = t.clock.now_ms();
        EXPECT_EQ(SwitchBaud(t.app, 57600), c.ok ? 1 : 0) << c.failing_opens;
        ASSERT_EQ(t.port.opens.size() - before, c.attempts) << c.failing_opens;
        for (size_t i = before + 1; i < t.port.opens.size(); ++i)
            EXPECT_EQ(t.port.opens[i].at_ms - t.port.opens[i - 1].at_ms, 150) << c.failing_opens;
        EXPECT_EQ(t.port.opens[before].at_ms, start);  // the first attempt does not wait
        if (c.ok) {
            EXPECT_EQ(t.app.s.open_port, 2);
            EXPECT_EQ(t.app.s.TerminalText, "[SYS] Baud switched to 57600\n");
            EXPECT_TRUE(t.ShowsOpen());
            EXPECT_EQ(t.tone.count(100), 0);
        } else {
            // The fifth failure waits too, then the error beep sounds.
            EXPECT_EQ(t.clock.now_ms() - start, 5 * 150 + 10);
            EXPECT_EQ(t.app.s.open_port, 0);
            EXPECT_FALSE(t.port.is_open());
            EXPECT_EQ(t.app.s.TerminalText, "[SYS] ERROR: Baud switch to 57600 failed!\n");
            EXPECT_FALSE(t.ShowsOpen());
            EXPECT_EQ(t.view.com_button, "COM2: Open");
            EXPECT_EQ(t.tone.count(100), 1);
        }
    }
}

TEST(SwitchBaud, RefusedForAReasonTheUserCanFixSaysSo) {
    Window t;
    t.OpenPort(1);
    t.port.fail_opens = 5;
    t.port.open_errno = EBUSY;
    EXPECT_EQ(SwitchBaud(t.app, 9600), 0);
    EXPECT_TRUE(
        t.app.s.TerminalText.startsWith("[SYS] ERROR: Baud switch to 9600 failed!\n[SYS] "));
    EXPECT_GT(t.app.s.TerminalText.count('\n'), 1);
}

TEST(SwitchBaud, WithoutAnOpenPortNothingHappens) {
    Window t;
    EXPECT_EQ(SwitchBaud(t.app, 9600), 0);
    EXPECT_TRUE(t.port.opens.empty());
    EXPECT_EQ(t.port.closes, 0);
    EXPECT_EQ(t.app.s.TerminalText, "");
    EXPECT_TRUE(t.tone.calls.empty());
}

TEST(SwitchBaud, BytesWaitingAtTheOldRateAreKept) {
    Window t;
    t.OpenPort(1);
    t.port.feed("ok at 115200\r\n");
    EXPECT_EQ(SwitchBaud(t.app, 9600), 1);
    EXPECT_EQ(t.app.s.TerminalText, "ok at 115200\r\n[SYS] Baud switched to 9600\n");
    EXPECT_EQ(t.app.s.rx_count, 14);
}

// The real port layer on a pseudo-terminal: the far side sees the new rate.
TEST(SwitchBaud, LiveOnAPseudoTerminal) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Window t;
    PosixSerialPort real;
    t.app.p.port = &real;
    t.app.s.port_paths[9] = pty.slave_path;
    t.app.s.com = 9;
    ASSERT_EQ(ConnectPort(t.app, 9, 115200), 1);
    UpdateTitle(t.app);
    t.app.s.TerminalText.clear();

    const char before[] = "old rate";
    ASSERT_EQ(::write(pty.master, before, 8), 8);
    ASSERT_TRUE(real.wait_readable(kArriveMs));
    for (const int64_t rate : {int64_t{250000}, int64_t{921600}, int64_t{300}}) {
        ASSERT_EQ(SwitchBaud(t.app, rate), 1) << rate;
        termios2 line{};
        ASSERT_EQ(::ioctl(pty.master, TCGETS2, &line), 0);
        EXPECT_EQ(int64_t(line.c_ospeed), rate);
        EXPECT_EQ(int64_t(line.c_ispeed), rate);
        EXPECT_EQ(line.c_cflag & CSIZE, unsigned(CS8));
    }
    EXPECT_TRUE(t.app.s.TerminalText.startsWith("old rate[SYS] Baud switched to 250000\n"));

    const char after[] = "new rate";
    ASSERT_EQ(::write(pty.master, after, 8), 8);
    ASSERT_TRUE(real.wait_readable(kArriveMs));
    PollReceive(t.app);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Baud switched to 300\nnew rate"));
    EXPECT_TRUE(t.ShowsOpen());
    t.app.p.port->close();
}

}  // namespace
}  // namespace velko
