// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

#include <memory>

#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "serial/reconnect.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/board_says.h"
#include "support/pty_pair.h"
#include "support/test_app.h"
#include "terminal/receive.h"

namespace velko {
namespace {

constexpr int64_t kCom = 5;

// The program's real port layer on a pseudo-terminal reached through a link
// that COM5 names; unplugging closes the board's side, plugging back in
// points the link at a fresh pseudo-terminal. Time is the fake clock's.
struct Replug : TestApp {
    PosixSerialPort real_port;
    std::unique_ptr<PtyPair> board = std::make_unique<PtyPair>();
    QString link;

    explicit Replug(bool reconnect = true) {
        app.p.port = &real_port;
        link = dir.filePath("board");
        QFile::link(board->slave_path, link);
        QFile settings("velko.tpx");
        settings.open(QIODevice::WriteOnly);
        settings.write("com = 5\r\nport5 = " + link.toUtf8() + "\r\n");
        settings.close();
        StartUpCore(app);
        RefreshPortList(app);
        app.s.reconnect = reconnect;
    }
    void Unplug() {
        board.reset();
        QFile::remove(link);
    }
    void PlugIn() {
        board = std::make_unique<PtyPair>();
        QFile::link(board->slave_path, link);
    }
    void Tick(Timer timer) { DispatchTimer(app, timer); }
    bool Hears(const char* text) { return BoardSays(app, *board, text); }
};

TEST(Reconnect, ALostPortIsReopenedWhenItsDeviceComesBack) {
    Replug t;
    ASSERT_TRUE(t.board->ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, kCom) << t.app.s.TerminalText.toStdString();
    t.Unplug();
    t.Tick(Timer::poll);
    ASSERT_EQ(t.app.s.open_port, 0);
    t.Tick(Timer::status);  // still away: nothing to open
    EXPECT_EQ(t.app.s.open_port, 0);

    t.clock.advance(kReconnectWindowMs - 1000);
    t.PlugIn();
    t.app.s.TerminalText.clear();
    const size_t beeps = t.tone.calls.size();
    t.Tick(Timer::status);
    EXPECT_EQ(t.app.s.open_port, kCom);
    EXPECT_EQ(t.app.s.TerminalText,
              "[SYS] COM5 @ 115200 baud open OK\n[SYS] COM5 back - reconnected\n");
    EXPECT_EQ(t.tone.calls.size(), beeps + 1);
    EXPECT_EQ(t.tone.count(4444), 2);  // the user's open and this one
    EXPECT_EQ(t.view.com_button, "COM5: Close");
    EXPECT_TRUE(t.view.title.endsWith(" [OPEN]   "));
    EXPECT_TRUE(t.view.port_selected.startsWith("COM5"));
    EXPECT_TRUE(t.Hears("hello"));  // the new device, not a stale descriptor

    t.Unplug();  // a second loss is watched afresh
    t.Tick(Timer::poll);
    t.PlugIn();
    t.Tick(Timer::status);
    EXPECT_EQ(t.app.s.open_port, kCom);
}

TEST(Reconnect, AfterTheWindowTheChanceIsGone) {
    Replug t;
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, kCom);
    t.Unplug();
    t.Tick(Timer::poll);
    t.clock.advance(kReconnectWindowMs + 1);
    t.Tick(Timer::status);  // still away when the time runs out
    t.PlugIn();
    t.Tick(Timer::status);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_FALSE(t.app.s.TerminalText.contains("reconnected"));
}

TEST(Reconnect, PortsNotLostByUnpluggingStayClosed) {
    {
        SCOPED_TRACE("closed with the COM button");
        Replug t;
        ToggleConnection(t.app);
        ToggleConnection(t.app);
        ASSERT_EQ(t.app.s.open_port, 0);
        t.Tick(Timer::status);  // the device is there all along
        EXPECT_EQ(t.app.s.open_port, 0);
    }
    {
        SCOPED_TRACE("lost, then the user pressed COM while it was away");
        Replug t;
        ToggleConnection(t.app);
        t.Unplug();
        t.Tick(Timer::poll);
        ToggleConnection(t.app);  // fails: nothing there
        ASSERT_EQ(t.app.s.open_port, 0);
        t.PlugIn();
        t.Tick(Timer::status);
        EXPECT_EQ(t.app.s.open_port, 0);
    }
    {
        SCOPED_TRACE("reconnect key off");
        Replug t(false);
        ToggleConnection(t.app);
        t.Unplug();
        t.Tick(Timer::poll);
        t.PlugIn();
        t.app.s.TerminalText.clear();
        t.Tick(Timer::status);
        EXPECT_EQ(t.app.s.open_port, 0);
        EXPECT_EQ(t.app.s.TerminalText, "");
    }
}

}  // namespace
}  // namespace velko
