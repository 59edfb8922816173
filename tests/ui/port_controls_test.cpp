// SPDX-License-Identifier: GPL-3.0-or-later
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <memory>

#include "app/own_files.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "session/timer_work.h"
#include "support/fake_device_tree.h"
#include "support/pty_pair.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// The COM button and the port list as the user works them, with the core's
// connection and port list behind them.
struct Window : StartedWindow {
    using StartedWindow::StartedWindow;
    void Clear() { app.s.TerminalText.clear(); }
};

TEST(Connection, ComButtonOpensAndClosesWithBeeps) {
    Window t;
    t.app.s.port_paths[5] = "/dev/null";
    RefreshPortList(t.app);
    SelectPortInList(t.app, 5);
    t.Clear();
    DispatchControlEvent(t.window, kComButton);
    EXPECT_EQ(t.app.s.open_port, 5);
    EXPECT_EQ(t.port.device, "/dev/null");
    EXPECT_EQ(t.port.baud, 115200);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] COM5 @ 115200 baud open OK\n");
    QPushButton* com = t.window.Button(kComButton);
    EXPECT_EQ(com->text(), "COM5: Close");
    EXPECT_TRUE(com->isChecked());
    EXPECT_EQ(com->toolTip(), "Click4Off");
    EXPECT_TRUE(t.window.windowTitle().contains(" | COM5 |"));
    EXPECT_TRUE(t.window.windowTitle().endsWith(" [OPEN]   "));
    EXPECT_EQ(t.tone.count(4444), 1);

    DispatchControlEvent(t.window, kComButton);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Port closed.\n"));
    EXPECT_EQ(com->text(), "COM5: Open");
    EXPECT_FALSE(com->isChecked());
    EXPECT_EQ(com->toolTip(), "Click4On");
    EXPECT_EQ(t.tone.count(2222), 1);
}

TEST(Connection, PickingAnotherPortWhileOpenSnapsBack) {
    Window t;
    t.app.s.port_paths[5] = "/dev/null";
    t.app.s.port_paths[7] = "/dev/zero";
    RefreshPortList(t.app);
    SelectPortInList(t.app, 5);
    DispatchControlEvent(t.window, kComButton);
    ASSERT_EQ(t.app.s.open_port, 5);
    QComboBox* list = t.window.port_list;
    list->setCurrentIndex(list->findText("COM7", Qt::MatchStartsWith));
    DispatchControlEvent(t.window, kPortList);
    EXPECT_TRUE(list->currentText().startsWith("COM5"));
    EXPECT_EQ(t.app.s.com, 5);
    EXPECT_EQ(t.tone.count(100), 1);

    DispatchControlEvent(t.window, kComButton);  // closed: a pick changes com
    list->setCurrentIndex(list->findText("COM7", Qt::MatchStartsWith));
    DispatchControlEvent(t.window, kPortList);
    EXPECT_EQ(t.app.s.com, 7);
    EXPECT_EQ(t.window.Button(kComButton)->text(), "COM7: Open");
}

TEST(Connection, ListKeepsTheSelectionAndFallsBackToCom) {
    Window t;
    QComboBox* list = t.window.port_list;
    t.app.s.com = 300;  // above the list's range: shown only as the fallback entry
    t.app.s.port_paths.clear();
    list->clear();
    RefreshPortList(t.app);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "COM300");

    t.app.s.port_paths[200] = "/dev/null";
    t.app.s.port_paths[201] = "/dev/zero";
    RefreshPortList(t.app);
    SelectPortInList(t.app, 201);
    t.app.s.port_paths[150] = "/dev/null";  // a new port appears before it
    RefreshPortList(t.app);
    EXPECT_EQ(ComFromEntry(list->currentText()), 201);
    t.app.s.port_paths.erase(201);  // the selected one goes away
    RefreshPortList(t.app);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(t.app.s.com, 300);  // a refresh never changes com
}

// The list as the user sees it: each entry with its tool tip.
QStringList EntriesWithTips(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->itemText(i) + QStringLiteral(" | ") +
                   list->itemData(i, Qt::ToolTipRole).toString().replace(u'\n', u'/');
    }
    return out;
}

TEST(Connection, StablePortsListNamesEachAdapterAndKeepsItsNumberAfterAReplug) {
    const QString board_tip = QStringLiteral(
        "Board One (Example Works)/USB ID ABCD:0001, serial "
        "number EX1234/");
    const QString twin_tip = QStringLiteral("USB Serial (Generic)/USB ID ABCD:7523/");
    struct Case {
        const char* settings;
        QStringList before, after;  // after the twins swapped their kernel names
        QString field_tip;          // the closed field's, COM2 picked
    };
    const Case cases[] = {
        {"stableports = 1\r\n",
         {"COM1 ttyUSB0 Board One | " + board_tip + "/dev/ttyUSB0",
          "COM2 ttyUSB1 USB Serial | " + twin_tip + "/dev/ttyUSB1",
          "COM3 ttyUSB2 USB Serial | " + twin_tip + "/dev/ttyUSB2"},
         // COM2 was opened: it stays with its socket; the other twin takes the next free number.
         {"COM1 ttyUSB0 Board One | " + board_tip + "/dev/ttyUSB0",
          "COM2 ttyUSB2 USB Serial | " + twin_tip + kTwinA.ByPath(),
          "COM3 ttyUSB1 USB Serial | " + twin_tip + "/dev/ttyUSB1"},
         "USB Serial (Generic)\nUSB ID ABCD:7523\n/dev/ttyUSB1"},
        {"",
         {"COM1 ttyUSB0 Board One | ", "COM2 ttyUSB1 USB Serial | ", "COM3 ttyUSB2 USB Serial | "},
         {"COM1 ttyUSB0 Board One | ", "COM2 ttyUSB1 USB Serial | ", "COM3 ttyUSB2 USB Serial | "},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        FakeDeviceTree tree;
        tree.Plug(kBoard, QStringLiteral("ttyUSB0"));
        tree.Plug(kTwinA, QStringLiteral("ttyUSB1"));
        tree.Plug(kTwinB, QStringLiteral("ttyUSB2"));
        Window t([&](StartedWindow& w) {
            w.app.device_root = tree.root();
            QFile f(QString::fromLatin1(kSettingsFile));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.settings);
        });
        QComboBox* list = t.window.port_list;
        EXPECT_EQ(EntriesWithTips(list), c.before);
        list->setCurrentIndex(list->findText("COM2", Qt::MatchStartsWith));
        DispatchControlEvent(t.window, kPortList);
        EXPECT_EQ(list->toolTip(), c.field_tip);
        DispatchControlEvent(t.window, kComButton);
        ASSERT_EQ(t.app.s.open_port, 2) << t.app.s.TerminalText.toStdString();
        EXPECT_EQ(t.port.device, tree.at("/dev/ttyUSB1").toStdString());
        DispatchControlEvent(t.window, kComButton);

        tree.Unplug(QStringLiteral("ttyUSB1"));
        tree.Unplug(QStringLiteral("ttyUSB2"));
        tree.Plug(kTwinB, QStringLiteral("ttyUSB1"));
        tree.Plug(kTwinA, QStringLiteral("ttyUSB2"));
        RefreshPortList(t.app);
        EXPECT_EQ(EntriesWithTips(list), c.after);
    }
}

// The board on a pseudo-terminal behind the made-up tree's ttyUSB node: what
// it got from the program, up to 'want' or until nothing more comes.
QByteArray BoardReads(App& app, const PtyPair& board, const QByteArray& want) {
    QByteArray got;
    for (int round = 0; round < 50 && !got.contains(want); ++round) {
        DispatchTimer(app, Timer::poll);  // the write queue goes on
        pollfd p{.fd = board.master, .events = POLLIN, .revents = 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(board.master, buf, sizeof buf);
        if (n > 0) got.append(buf, n);
    }
    return got;
}

// The board answers; true once its words are in the terminal text.
bool ProgramHears(App& app, const PtyPair& board, const QByteArray& text) {
    if (::write(board.master, text.constData(), size_t(text.size())) != text.size()) return false;
    app.p.port->wait_readable(1000);
    DispatchTimer(app, Timer::poll);
    return app.s.TerminalText.contains(QString::fromLatin1(text));
}

TEST(Connection, StablePortsWindowTalksToTheBoardAgainAfterItCameBackUnderAnotherName) {
    FakeDeviceTree tree;
    PosixSerialPort real_port;
    auto board = std::make_unique<PtyPair>();
    PtyPair other;
    ASSERT_TRUE(board->ok() && other.ok());
    tree.Plug(kBoard, QStringLiteral("ttyUSB0"), board->slave_path);
    Window t([&](StartedWindow& w) {
        w.app.p.port = &real_port;
        w.app.device_root = tree.root();
        QFile f(QString::fromLatin1(kSettingsFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stableports = 1\r\nreconnect = 1\r\n");
    });
    QComboBox* list = t.window.port_list;
    DispatchControlEvent(t.window, kComButton);
    ASSERT_EQ(t.app.s.open_port, 1) << t.app.s.TerminalText.toStdString();
    QTest::keyClicks(t.window.input, QStringLiteral("ping"));
    QTest::keyClick(t.window.input, Qt::Key_Return);
    EXPECT_TRUE(BoardReads(t.app, *board, "ping").contains("ping"));
    EXPECT_TRUE(ProgramHears(t.app, *board, "pong\r\n"));

    // Unplugged; another adapter takes ttyUSB0 and the board comes back as ttyUSB1.
    board.reset();
    tree.Unplug(QStringLiteral("ttyUSB0"));
    DispatchTimer(t.app, Timer::poll);
    ASSERT_EQ(t.app.s.open_port, 0);
    tree.Plug(kOther, QStringLiteral("ttyUSB0"), other.slave_path);
    t.clock.advance(1000);
    DispatchTimer(t.app, Timer::status);
    EXPECT_EQ(t.app.s.open_port, 0) << "COM1 waits for its board";
    EXPECT_EQ(EntriesWithTips(list).join(u'\n').section(u' ', 0, 2), "COM2 ttyUSB0 Other");
    board = std::make_unique<PtyPair>();
    tree.Plug(kBoard, QStringLiteral("ttyUSB1"), board->slave_path);
    t.clock.advance(1000);
    DispatchTimer(t.app, Timer::status);

    EXPECT_EQ(t.app.s.open_port, 1);
    EXPECT_EQ(t.window.Button(kComButton)->text(), "COM1: Close");
    EXPECT_EQ(EntriesWithTips(list),
              QStringList({"COM1 ttyUSB1 Board One | Board One (Example Works)/USB ID "
                           "ABCD:0001, serial number EX1234/" +
                               kBoard.ById(),
                           "COM2 ttyUSB0 Other Serial | Other Serial (Example Works)/USB ID "
                           "ABCD:0002, serial number OT99//dev/ttyUSB0"}));
    QTest::keyClicks(t.window.input, QStringLiteral("again"));
    QTest::keyClick(t.window.input, Qt::Key_Return);
    EXPECT_TRUE(BoardReads(t.app, *board, "again").contains("again"));
    EXPECT_TRUE(ProgramHears(t.app, *board, "back\r\n"));
    DispatchControlEvent(t.window, kComButton);
}

}  // namespace
}  // namespace velko
