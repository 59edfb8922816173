// SPDX-License-Identifier: GPL-3.0-or-later
// The live switch as the terminal uses it: serial/baud_switch moves the open
// port to the new rate, or reopens it when the driver refuses.

// Kernel termios2 only: <termios.h> clashes with it.
#include <asm/termbits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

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

TEST(SwitchBaud, MovesTheOpenPortInPlace) {
    Window t;
    t.OpenPort(4);
    const size_t opens = t.port.opens.size();
    EXPECT_EQ(SwitchBaud(t.app, 250000), 1);  // not a standard rate: passed on unchanged
    ASSERT_EQ(t.port.baud_changes.size(), 1u);
    EXPECT_EQ(t.port.baud_changes[0].baud, 250000);
    EXPECT_EQ(t.port.baud, 250000);
    // Never closed, so DTR never dropped and the board was not reset.
    EXPECT_EQ(t.port.opens.size(), opens);
    EXPECT_EQ(t.port.closes, 0);
    EXPECT_TRUE(t.port.dtr.empty());
    EXPECT_EQ(t.app.s.open_port, 4);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] Baud switched to 250000\n");
    EXPECT_TRUE(t.ShowsOpen());
    EXPECT_TRUE(t.tone.calls.empty());
}

// A driver that refuses the rate of the open port: the port is closed and
// opened again at the new rate, five attempts at most, with the same messages.
TEST(SwitchBaud, WhenTheDriverRefusesInPlaceItReopensUntilTheFirstSuccessOrFive) {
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
        t.port.fail_set_baud = EINVAL;
        t.port.fail_opens = c.failing_opens;
        const int64_t start = t.clock.now_ms();
        EXPECT_EQ(SwitchBaud(t.app, 57600), c.ok ? 1 : 0) << c.failing_opens;
        ASSERT_EQ(t.port.baud_changes.size(), 1u);
        EXPECT_EQ(t.port.closes, 1);
        ASSERT_EQ(t.port.opens.size() - before, c.attempts) << c.failing_opens;
        for (size_t i = before; i < t.port.opens.size(); ++i)
            EXPECT_EQ(t.port.opens[i].baud, 57600);
        for (size_t i = before + 1; i < t.port.opens.size(); ++i)
            EXPECT_EQ(t.port.opens[i].at_ms - t.port.opens[i - 1].at_ms, 150) << c.failing_opens;
        EXPECT_EQ(t.port.opens[before].at_ms, start);  // the first attempt does not wait
        if (c.ok) {
            EXPECT_EQ(t.port.opens.back().device, "/dev/null");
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
    t.port.fail_set_baud = EIO;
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
    EXPECT_TRUE(t.port.baud_changes.empty());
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

// Opens and closes of a device node since the watch began.
struct NodeWatch {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    explicit NodeWatch(const QString& path) {
        if (fd >= 0 && inotify_add_watch(fd, path.toLocal8Bit().constData(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~NodeWatch() {
        if (fd >= 0) ::close(fd);
    }
    int Events() const {
        alignas(inotify_event) char buf[4096];
        int count = 0;
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            for (ssize_t off = 0; off < n; ++count)
                off += ssize_t(sizeof(inotify_event) +
                               reinterpret_cast<const inotify_event*>(buf + off)->len);
        return count;
    }
};

// The real port layer on a pseudo-terminal: the far side sees the new rate on
// the same open descriptor; the line was never closed, so a board's DTR would
// not have dropped.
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
    const int fd = real.descriptor();
    const NodeWatch watch(pty.slave_path);
    ASSERT_GE(watch.fd, 0);

    const char before[] = "old rate";
    ASSERT_EQ(::write(pty.master, before, 8), 8);
    ASSERT_TRUE(real.wait_readable(kArriveMs));
    for (const int64_t rate : {int64_t{250000}, int64_t{921600}, int64_t{300}}) {
        ASSERT_EQ(SwitchBaud(t.app, rate), 1) << rate;
        ASSERT_EQ(real.descriptor(), fd);
        for (const int side : {fd, pty.master}) {
            termios2 line{};
            ASSERT_EQ(::ioctl(side, TCGETS2, &line), 0);
            EXPECT_EQ(int64_t(line.c_ospeed), rate) << side;
            EXPECT_EQ(int64_t(line.c_ispeed), rate) << side;
            EXPECT_EQ(line.c_cflag & CSIZE, unsigned(CS8));
        }
        EXPECT_EQ(watch.Events(), 0) << "the port was closed and opened again at " << rate;
        pollfd p{pty.master, POLLIN, 0};
        ASSERT_GE(::poll(&p, 1, 0), 0);
        EXPECT_EQ(p.revents & POLLHUP, 0) << "the line hung up at " << rate;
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
