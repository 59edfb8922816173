// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTimer>

#include <string>

#include "serial/connection.h"
#include "serial/write_all.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/pty_port.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

constexpr int64_t kLineBytes = 100000;
constexpr int64_t kWireBytes = kLineBytes + 1;  // with the CR

// The program with its real port layer on a pseudo-terminal whose far side
// (the master) reads only when the test says so; time is the fake clock's.
struct PtySend : PtyPortApp {
    std::string line;
    std::string arrived;

    PtySend() {
        MasterNonBlocking();
        StartUpCore(app);
        app.timers.start();
        ToggleConnection(app);
        // Letters in turn, so a byte out of place shows.
        for (int64_t i = 0; i < kLineBytes; ++i) line += char('a' + i % 26);
    }
    // The far side takes what has come.
    void Read() {
        char buf[65536];
        for (ssize_t n; (n = ::read(pty.master, buf, sizeof buf)) > 0;)
            arrived.append(buf, size_t(n));
    }
    // Turns of the loop, counted by a timer of its own.
    void Turn(int turns) {
        int fired = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
        timer.start(1);
        RunUntil([&] { return fired >= turns; });
    }
    bool Reported() const { return app.s.TerminalText.contains("Send incomplete"); }
};

TEST(SendPty, LongLineLeavesTheLoopRunningAndArrivesWholeOnceTheFarSideReads) {
    PtySend t;
    ASSERT_TRUE(t.pty.ok());
    ASSERT_EQ(t.app.s.open_port, 7) << t.app.s.TerminalText.toStdString();
    const int64_t start = t.clock.now_ms();
    SendLine(t.app, QString::fromLatin1(t.line));
    EXPECT_EQ(t.clock.now_ms(), start) << "SendLine waited for the port";
    EXPECT_LT(t.app.s.tx_count, kWireBytes) << "the pty took the whole line: nothing to show";

    // While the line waits, the loop turns and the board is heard.
    ASSERT_EQ(::write(t.pty.master, "ready\r\n", 7), 7);
    t.Turn(20);
    EXPECT_TRUE(t.RunUntil([&] { return t.app.s.rx_count == 7; }));
    EXPECT_LT(t.app.s.tx_count, kWireBytes);
    EXPECT_TRUE(t.app.s.TerminalText.contains("ready"));

    // The port's writable notification alone carries the rest out.
    t.app.timers.stop();
    EXPECT_TRUE(t.RunUntil([&] {
        t.Read();
        return int64_t(t.arrived.size()) >= kWireBytes;
    }));
    EXPECT_TRUE(t.arrived == t.line + "\r") << t.arrived.size() << " bytes arrived";
    EXPECT_EQ(t.app.s.tx_count, kWireBytes);
    EXPECT_FALSE(t.Reported()) << t.app.s.TerminalText.toStdString();
    EXPECT_EQ(t.tone.count(100), 0);
}

TEST(SendPty, PortThatDoesNotReadIsReportedWhenTheClockSaysItsTimeIsUp) {
    PtySend t;
    ASSERT_TRUE(t.pty.ok());
    ASSERT_EQ(t.app.s.open_port, 7);
    const int64_t deadline = t.clock.now_ms() + WireTimeoutMs(kWireBytes, t.app.s.termbaud);
    SendLine(t.app, QString::fromLatin1(t.line));
    t.Turn(20);  // the port takes what it has room for
    const int64_t taken = t.app.s.tx_count;
    ASSERT_LT(taken, kWireBytes);

    t.clock.advance(deadline - 1 - t.clock.now_ms());
    t.Turn(5);
    DispatchTimer(t.app, Timer::poll);
    EXPECT_FALSE(t.Reported());
    t.clock.advance(1);
    DispatchTimer(t.app, Timer::poll);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] ERROR: Send incomplete: " + QString::number(taken) + " of " +
        QString::number(kWireBytes) + " bytes written (the port stopped taking data)\n"))
        << t.app.s.TerminalText.right(200).toStdString();
    EXPECT_EQ(t.tone.count(100), 1);

    // What was taken arrives, in order, and nothing after it.
    EXPECT_TRUE(t.RunUntil([&] {
        t.Read();
        return int64_t(t.arrived.size()) >= taken;
    }));
    t.Turn(10);
    t.Read();
    EXPECT_TRUE(t.arrived == t.line.substr(0, size_t(taken))) << t.arrived.size() << " bytes";
}

TEST(SendPty, FarSideGoneMidSendEndsTheLineOnce) {
    PtySend t;
    ASSERT_TRUE(t.pty.ok());
    ASSERT_EQ(t.app.s.open_port, 7);
    SendLine(t.app, QString::fromLatin1(t.line));
    t.Turn(5);
    t.pty.CloseMaster();
    EXPECT_TRUE(t.RunUntil([&] { return t.app.s.open_port == 0; }));
    t.Turn(10);
    EXPECT_EQ(t.app.s.TerminalText.count("Send incomplete"), 1)
        << t.app.s.TerminalText.toStdString();
    EXPECT_TRUE(
        t.app.s.TerminalText.contains("WARNING: COM7 lost (USB disconnected) - port closed."));
}

TEST(SendPty, EscapesArriveAsTheOneByteEachStandsFor) {
    PtySend t;
    ASSERT_TRUE(t.pty.ok());
    ASSERT_EQ(t.app.s.open_port, 7);
    t.app.s.txescapes = true;
    SendTypedLine(t.app, QStringLiteral("AT[0D][1B]x[ff][00][0G]"));
    const std::string expected("AT\r\x1Bx\xFF\0[0G]\r", 12);
    EXPECT_TRUE(t.RunUntil([&] {
        t.Read();
        return t.arrived.size() >= expected.size();
    }));
    t.Turn(5);
    t.Read();
    EXPECT_EQ(t.arrived, expected);
}

}  // namespace
}  // namespace velko
