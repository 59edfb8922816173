// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include "app/own_files.h"
#include "serial/connection.h"
#include "support/fake_device_tree.h"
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

}  // namespace
}  // namespace velko
