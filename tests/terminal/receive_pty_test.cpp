// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "serial/connection.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/port_queue.h"
#include "support/pty_far_side.h"
#include "support/pty_port.h"
#include "terminal/display_form.h"

namespace velko {
namespace {

// The program with its real port layer and clock on a pseudo-terminal, its
// timers running.
struct PtyApp : PtyPortApp {
    PtyApp() {
        app.p.clock = &real_clock;
        StartUpCore(app);
        app.timers.start();
    }
};

// Numbered text lines, 60 bytes each, cut to 'bytes': display form and raw
// form are the same, and any byte lost or moved shows.
QByteArray NumberedLines(qsizetype bytes) {
    QByteArray out;
    for (int line = 0; out.size() < bytes; ++line)
        out += QByteArray::number(line).rightJustified(10, '0') +
               " T=23.5 C  H=41 %  the quick brown fox jumps ove\r\n";
    out.truncate(bytes);
    return out;
}

// The window handles no event while the device sends 8 MiB (a paint, a dialog,
// an upload's exchange): the sender is not held back, and the next ticks show
// it all.
TEST(ReceivePty, WhatArrivesWhileTheWindowIsBusyIsAllShownAfter) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    MakeMasterRawNonBlocking(t.pty);
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7);
    const QByteArray sent = NumberedLines(8388608);
    // From this thread: no tick runs until the last byte is written.
    ASSERT_EQ(WriteToMaster(t.pty, sent.data(), size_t(sent.size())), size_t(sent.size()));

    ASSERT_TRUE(t.RunUntil([&] { return t.app.s.rx_count >= sent.size(); }));
    EXPECT_EQ(t.app.s.rx_count, sent.size());
    EXPECT_TRUE(t.app.s.RxText == QLatin1StringView(sent)) << "received text differs";
    EXPECT_TRUE(QLatin1StringView(sent).endsWith(t.app.s.TerminalText));
    EXPECT_TRUE(t.view.terminal == t.app.s.TerminalText)
        << "the view was not told of the last text";
}

// A burst, and the device is gone before the next tick: what reached the port
// is shown, then the port is reported lost.
TEST(ReceivePty, ABurstBeforeAHangUpIsShownBeforeThePortIsLost) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    MakeMasterRawNonBlocking(t.pty);
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7);
    const QByteArray sent = NumberedLines(65536);
    ASSERT_EQ(WriteToMaster(t.pty, sent.data(), size_t(sent.size())), size_t(sent.size()));
    ASSERT_TRUE(EventuallyTrue([&] { return AllInPortQueue(t.real_port, int(sent.size())); }));
    t.pty.CloseMaster();

    ASSERT_TRUE(t.RunUntil([&] { return t.app.s.open_port == 0; }));
    EXPECT_EQ(t.app.s.rx_count, sent.size());
    EXPECT_TRUE(t.app.s.RxText == QLatin1StringView(sent)) << "received text differs";
    ASSERT_FALSE(sent.endsWith('\n'));  // the burst ends inside a line: the message follows it
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        QLatin1StringView(sent) +
        QStringLiteral("[SYS] WARNING: COM7 lost (USB disconnected) - port closed.\n")));
    EXPECT_EQ(t.view.com_button, "COM7: Open");
}

TEST(ReceivePty, FourMebibytesArriveWhole) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7) << t.app.s.TerminalText.toStdString();
    t.app.s.TerminalText.clear();

    constexpr size_t kBytes = 4u << 20;
    std::vector<uint8_t> data(kBytes);
    std::mt19937 rng(7);
    for (auto& b : data) b = uint8_t(rng());
    std::thread writer([&] {
        size_t off = 0;
        while (off < data.size()) {
            const ssize_t n = ::write(t.pty.master, data.data() + off, data.size() - off);
            if (n > 0)
                off += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                return;
        }
    });
    t.RunUntil([&] { return t.app.s.rx_count >= int64_t(kBytes); });
    writer.join();

    EXPECT_EQ(t.app.s.rx_count, int64_t(kBytes));
    const QString expected = ReceiveText(data);
    ASSERT_GT(expected.size(), 8388608);
    EXPECT_TRUE(t.app.s.RxText == expected.right(8388608)) << "received text differs";
    EXPECT_TRUE(t.app.s.TerminalText == expected.right(t.app.s.TerminalText.size()));
    EXPECT_TRUE(t.view.terminal == t.app.s.TerminalText)
        << "the view was not told of the last text";
}

TEST(ReceivePty, FarSideClosingIsALostPort) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7);
    t.pty.CloseMaster();
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] WARNING: COM7 lost (USB disconnected) - port closed.\n"));
    EXPECT_EQ(t.view.com_button, "COM7: Open");
    EXPECT_TRUE(t.view.title.endsWith("[CLOSED]"));
}

}  // namespace
}  // namespace velko
