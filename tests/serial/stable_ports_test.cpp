// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "app/settings.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/board_says.h"
#include "support/fake_device_tree.h"
#include "support/pty_pair.h"
#include "support/test_app.h"
#include "terminal/receive.h"

namespace velko {
namespace {

void WriteFile(const QString& name, const QByteArray& text) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray ReadFile(const QString& name) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// One run of the program on the fake port over the device tree, started from
// the settings file 'settings'.
struct Session : TestApp {
    Session(const FakeDeviceTree& tree, const QByteArray& settings) {
        app.device_root = tree.root();
        WriteFile(QString::fromLatin1(kSettingsFile), settings);
        StartUpCore(app);
        RefreshPortList(app);
    }
    // The COM button on 'n' as the user picks it in the list; the device opened.
    std::string OpenAndClose(int64_t n) {
        SelectPortInList(app, n);
        ToggleConnection(app);
        EXPECT_EQ(app.s.open_port, n) << app.s.TerminalText.toStdString();
        const std::string device = port.device;
        ToggleConnection(app);
        return device;
    }
    QByteArray End() {
        ShutDownCore(app);
        return ReadFile(QString::fromLatin1(kSettingsFile));
    }
};

TEST(StablePorts, AnOpenedAdapterKeepsItsNumberInTheNextRunAndTheUsersLineStays) {
    FakeDeviceTree tree;
    tree.Plug(kBoard, "ttyUSB0");
    tree.Plug(kTwinA, "ttyUSB1");
    tree.Plug(kOther, "ttyUSB2");
    const QByteArray users_line = "port5 = " + tree.at(kBoard.ById()).toUtf8();
    QByteArray saved;
    {
        Session first(tree, "stableports = 1\r\n" + users_line + "  ; my board\r\n");
        // The board is the user's COM5 alone; its fixed COM1 stays empty.
        EXPECT_EQ(first.view.ports,
                  QStringList({"COM2 ttyUSB1 USB Serial", "COM3 ttyUSB2 Other Serial",
                               "COM5 " + kBoard.ById().section('/', -1)}));
        EXPECT_EQ(first.OpenAndClose(2), tree.at("/dev/ttyUSB1").toStdString());
        EXPECT_EQ(first.OpenAndClose(5), tree.at(kBoard.ById()).toStdString());
        saved = first.End();
    }
    EXPECT_TRUE(
        saved.contains("\r\nport2 = " + kTwinA.ByPath().toUtf8() + "  ; remembered by Velko\r\n"));
    EXPECT_TRUE(saved.contains("\r\n" + users_line + "\r\n"));
    EXPECT_FALSE(saved.contains("\r\nport3"));  // opened only what it was asked to

    // After a reboot the kernel found the adapters in another order, one gone
    // and a new twin in another socket.
    for (const char* tty : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) tree.Unplug(tty);
    tree.Plug(kTwinB, "ttyUSB0");
    tree.Plug(kBoard, "ttyUSB1");
    tree.Plug(kTwinA, "ttyUSB2");
    Session second(tree, saved);
    EXPECT_EQ(second.view.ports, QStringList({"COM1 ttyUSB0 USB Serial", "COM2 ttyUSB2 USB Serial",
                                              "COM5 " + kBoard.ById().section('/', -1)}));
    EXPECT_EQ(second.OpenAndClose(2), tree.at(kTwinA.ByPath()).toStdString());
    EXPECT_EQ(second.OpenAndClose(1), tree.at("/dev/ttyUSB0").toStdString());
    const QByteArray again = second.End();
    EXPECT_TRUE(again.contains("\r\nport1 = " + kTwinB.ByPath().toUtf8() +
                               "  ; remembered by Velko\r\nport2 = " + kTwinA.ByPath().toUtf8() +
                               "  ; remembered by Velko\r\n" + users_line + "\r\n"));
}

TEST(StablePorts, WithoutTheKeyNothingIsRemembered) {
    FakeDeviceTree tree;
    tree.Plug(kBoard, "ttyUSB0");
    Session run(tree, "reconnect = 1\r\n");
    EXPECT_EQ(run.OpenAndClose(1), tree.at("/dev/ttyUSB0").toStdString());
    EXPECT_FALSE(run.End().contains("port1"));
}

// The program's real port layer on pseudo-terminals that the made-up tree's
// ttyUSB nodes lead to: a board unplugged comes back under another kernel
// name while another adapter took its old one. Time is the fake clock's.
struct Replug : TestApp {
    FakeDeviceTree tree;
    PosixSerialPort real_port;
    std::unique_ptr<PtyPair> board = std::make_unique<PtyPair>();
    PtyPair other;

    Replug() {
        app.p.port = &real_port;
        app.device_root = tree.root();
        tree.Plug(kBoard, "ttyUSB0", board->slave_path);
        WriteFile(QString::fromLatin1(kSettingsFile), "stableports = 1\r\nreconnect = 1\r\n");
        StartUpCore(app);
        RefreshPortList(app);
    }
    void Tick(Timer timer) { DispatchTimer(app, timer); }
    bool Hears(const char* text) { return BoardSays(app, *board, text); }
};

TEST(StablePorts, ReconnectFindsTheBoardBackUnderAnotherDeviceName) {
    Replug t;
    ASSERT_TRUE(t.board->ok() && t.other.ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 1) << t.app.s.TerminalText.toStdString();
    EXPECT_EQ(t.app.s.remembered_ports.at(1), kBoard.ById());

    t.board.reset();
    t.tree.Unplug("ttyUSB0");
    t.Tick(Timer::poll);
    ASSERT_EQ(t.app.s.open_port, 0);
    t.tree.Plug(kOther, "ttyUSB0", t.other.slave_path);
    t.clock.advance(1000);
    t.Tick(Timer::status);
    EXPECT_EQ(t.app.s.open_port, 0) << "COM1 waits for its own adapter";
    EXPECT_EQ(t.view.ports, QStringList{"COM2 ttyUSB0 Other Serial"});

    t.board = std::make_unique<PtyPair>();
    t.tree.Plug(kBoard, "ttyUSB1", t.board->slave_path);
    t.app.s.TerminalText.clear();
    t.clock.advance(1000);
    t.Tick(Timer::status);
    EXPECT_EQ(t.app.s.open_port, 1);
    EXPECT_EQ(t.app.s.TerminalText,
              "[SYS] COM1 @ 115200 baud open OK\n[SYS] COM1 back - reconnected\n");
    EXPECT_EQ(t.view.ports, QStringList({"COM1 ttyUSB1 Board One", "COM2 ttyUSB0 Other Serial"}));
    EXPECT_TRUE(t.view.port_selected.startsWith("COM1"));
    EXPECT_TRUE(t.Hears("hello"));  // the board, not the adapter that took ttyUSB0
}

}  // namespace
}  // namespace velko
