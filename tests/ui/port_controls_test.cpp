// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "serial/connection.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// The COM button and the port list as the user works them, with the core's
// connection and port list behind them.
struct Window : StartedWindow {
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

}  // namespace
}  // namespace velko
