// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include "app/desktop_window.h"
#include "session/timer_work.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"
#include "ui/windowed.h"

namespace velko {
namespace {

QByteArray ReadAll(const char* name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Shutdown, SavesWhatTheNextStartFindsAndRestartsOnAltR) {
    StartedWindow t;
    t.OpenPort(4);
    t.window.resize(700, 500);
    t.window.input->setText("hello");
    DispatchMenuEvent(t.window, kRestart);
    EXPECT_TRUE(t.window.quit_requested);
    EXPECT_TRUE(t.app.s.restart_requested);
    ShutDown(t.window);
    EXPECT_EQ(t.restarter.restarts, 1);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_FALSE(t.port.is_open());
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Port closed.\n"));
    const QByteArray settings = ReadAll("velko.tpx");
    EXPECT_TRUE(settings.contains("\r\nwin_w = 700\r\nwin_h = 500\r\n"));
    EXPECT_TRUE(settings.contains("\r\ncom      = 4  ; COM port number\r\n"));
    EXPECT_TRUE(settings.contains("\r\nport4 = /dev/null\r\n"));  // a user's device line survives

    // The next start in the same folder.
    StartedWindow again([&t](StartedWindow&) { QDir::setCurrent(t.dir.path()); });
    EXPECT_EQ(again.app.s.com, 4);
    EXPECT_EQ(again.window.size(), QSize(700, 500));
    EXPECT_EQ(again.window.Button(kComButton)->text(), "COM4: Open");
    ShutDown(again.window);
    EXPECT_EQ(again.restarter.restarts, 0);  // Alt+X and the close box do not restart
}

TEST(Shutdown, AltXAndTheCloseBoxEndTheLoop) {
    StartedWindow t;
    DispatchMenuEvent(t.window, kQuit);
    EXPECT_TRUE(t.window.quit_requested);
    t.window.quit_requested = false;
    t.window.close();
    EXPECT_TRUE(t.window.quit_requested);
    EXPECT_TRUE(t.window.isVisible());  // kept until the shutdown has read its geometry
    ShutDown(t.window);
    EXPECT_FALSE(t.app.s.restart_requested);
    EXPECT_EQ(t.restarter.restarts, 0);
}

// A window of no owner that closes (a requester, a stray dialog) is not the
// close box: the loop runs on until Alt+X.
TEST(EventLoop, OtherWindowsClosingLeaveItRunning) {
    StartedWindow t;
    QObject scope;
    bool ran_on = false;
    QTimer::singleShot(0, &scope, [&] {
        QWidget stray;
        stray.show();
        stray.close();
        QTimer::singleShot(0, &scope, [&] {
            ran_on = true;
            EXPECT_FALSE(t.window.quit_requested);
            DispatchMenuEvent(t.window, kQuit);
        });
    });
    RunEventLoop(t.window);
    EXPECT_TRUE(ran_on);
    ShutDown(t.window);
}

// A second desktop window must not open exactly over the first with the same title; one that
// has been moved before opens where it was left.
TEST(StartUp, ASecondDesktopFolderNamesItselfAndOpensOffTheFirst) {
    StartedWindow fresh([](StartedWindow& t) { TakeDesktopFolder(t.app.s, 2); });
    EXPECT_TRUE(fresh.window.windowTitle().endsWith(" [CLOSED] - velko-2"))
        << fresh.window.windowTitle().toStdString();
    EXPECT_EQ(fresh.window.pos(), QPoint(140, 140));
    DispatchMenuEvent(fresh.window, kPlotKey);
    EXPECT_TRUE(fresh.window.windowTitle().endsWith(" [PLOT] - velko-2"));
    ShutDown(fresh.window);

    StartedWindow placed([](StartedWindow& t) {
        QFile settings("velko.tpx");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("win_x = 300\r\nwin_y = 200\r\n");
        settings.close();
        TakeDesktopFolder(t.app.s, 3);
    });
    EXPECT_EQ(placed.window.pos(), QPoint(300, 200));
    EXPECT_TRUE(placed.window.windowTitle().endsWith(" - velko-3"));
    ShutDown(placed.window);
}

TEST(Timers, StatusLineAndPortListFollowTheSecondTimer) {
    StartedWindow t;
    t.app.s.port_paths[5] = "/dev/null";
    t.app.s.com = 5;
    t.app.s.rx_count = 1532;
    t.app.s.tx_count = 48;
    DispatchTimer(t.app, Timer::status);
    EXPECT_EQ(t.window.status->text(), "14:03:07  COM5 CLOSED  RX:1532  TX:48  ");
    // The fallback entry COM1 is gone; the first port that exists is selected.
    EXPECT_EQ(t.window.port_list->count(), 1);
    EXPECT_EQ(t.window.port_list->currentText(), "COM5 null");
    ShutDown(t.window);
}

}  // namespace
}  // namespace velko

namespace velko {
namespace {

TEST(StartUp, BufferAndResumedLogAreBothShown) {
    StartedWindow t([](StartedWindow&) {
        QFile buffer("velkobuff.tpx");
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        buffer.write("old line\r\n[1B]\r\n");
        buffer.close();
        QFile settings("velko.tpx");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("logfile = run_log.tpx\r\n");
        settings.close();
    });
    const QString& text = t.app.s.TerminalText;
    // Loading makes every line end one LF.
    EXPECT_TRUE(text.startsWith("old line\n[1B]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[SYS] Log resumed: run_log.tpx\n"));
    EXPECT_TRUE(text.endsWith("[SYS] Buffer loaded: 14 bytes\n"));
    EXPECT_EQ(t.app.s.TrafficText, QString("old line\n\x1b\n"));
    EXPECT_EQ(t.window.terminal->shown(), text);
    EXPECT_EQ(t.window.Button(kLogButton)->text(), "Log is ON");
    EXPECT_TRUE(t.window.windowTitle().contains("[LOG ON]"));
    ShutDown(t.window);
}

}  // namespace
}  // namespace velko
