#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>

#include "app/dispatch.h"
#include "app/startup.h"
#include "serial/connection.h"
#include "support/test_app.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace velko {
namespace {

struct Window : TestApp {
    Window() { StartUp(app); }
    ~Window() override {
        delete app.w;
        app.w = nullptr;
    }
    void Clear() { app.s.TerminalText.clear(); }
};

TEST(Connection, FailedOpenTriesFiveTimesAndSaysWhy) {
    Window t;
    t.app.s.com = 3;
    t.app.s.port_paths[3] = "/dev/null";
    t.port.fail_opens = 5;
    t.port.open_errno = EACCES;
    t.Clear();
    const int64_t before = t.clock.now_ms();
    EXPECT_EQ(ConnectPort(t.app, 3, 115200), 0);
    ASSERT_EQ(t.port.opens.size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(t.port.opens[i].at_ms - t.port.opens[i - 1].at_ms, 150);
    EXPECT_EQ(t.clock.now_ms() - before, 5 * 150 + 10);  // five waits and the error beep
    EXPECT_TRUE(t.app.s.TerminalText.startsWith(
        "[SYS] ERROR: COM3 @ 115200 failed to open! (WinErr=13"));
    EXPECT_TRUE(t.app.s.TerminalText.contains("dialout"));
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_EQ(t.app.s.open_port, 0);
}

TEST(Connection, ComButtonOpensAndClosesWithBeeps) {
    Window t;
    t.app.s.port_paths[5] = "/dev/null";
    RefreshPortList(t.app);
    SelectPortInList(t.app, 5);
    t.Clear();
    DispatchControlEvent(t.app, kComButton);
    EXPECT_EQ(t.app.s.open_port, 5);
    EXPECT_EQ(t.port.device, "/dev/null");
    EXPECT_EQ(t.port.baud, 115200);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] COM5 @ 115200 baud open OK\n");
    QPushButton* com = t.app.w->Button(kComButton);
    EXPECT_EQ(com->text(), "COM5: Close");
    EXPECT_TRUE(com->isChecked());
    EXPECT_EQ(com->toolTip(), "Click4Off");
    EXPECT_TRUE(t.app.w->windowTitle().contains(" | COM5 |"));
    EXPECT_TRUE(t.app.w->windowTitle().endsWith(" [OPEN]   "));
    EXPECT_EQ(t.tone.count(4444), 1);

    DispatchControlEvent(t.app, kComButton);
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
    DispatchControlEvent(t.app, kComButton);
    ASSERT_EQ(t.app.s.open_port, 5);
    QComboBox* list = t.app.w->port_list;
    list->setCurrentIndex(list->findText("COM7", Qt::MatchStartsWith));
    DispatchControlEvent(t.app, kPortList);
    EXPECT_TRUE(list->currentText().startsWith("COM5"));
    EXPECT_EQ(t.app.s.com, 5);
    EXPECT_EQ(t.tone.count(100), 1);

    DispatchControlEvent(t.app, kComButton);  // closed: a pick changes com
    list->setCurrentIndex(list->findText("COM7", Qt::MatchStartsWith));
    DispatchControlEvent(t.app, kPortList);
    EXPECT_EQ(t.app.s.com, 7);
    EXPECT_EQ(t.app.w->Button(kComButton)->text(), "COM7: Open");
}

TEST(Connection, ListKeepsTheSelectionAndFallsBackToCom) {
    Window t;
    QComboBox* list = t.app.w->port_list;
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

TEST(Connection, VanishedOverridePathIsALostPortOtherRemovalsAreNot) {
    Window t;
    const QString link = t.dir.filePath("board");
    ASSERT_TRUE(QFile::link("/dev/null", link));
    t.app.s.port_paths[9] = link;
    t.app.s.com = 9;
    ASSERT_EQ(ConnectPort(t.app, 9, 115200), 1);
    t.Clear();
    t.app.s.device_removed = 1;  // some other device went away
    DispatchTimer(t.app, 1);
    EXPECT_EQ(t.app.s.open_port, 9);
    EXPECT_EQ(t.app.s.device_removed, 0);
    QFile::remove(link);
    DispatchTimer(t.app, 1);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_EQ(t.app.s.TerminalText,
              "[SYS] WARNING: COM9 lost (USB disconnected) - port closed.\n");
    EXPECT_EQ(t.tone.calls.size(), 0u);
}

TEST(Connection, EntryNumberIsReadFromTheFourthCharacter) {
    struct Case {
        const char* entry;
        int64_t n;
    } const cases[] = {{"COM12", 12}, {"COM33 ttyACM0 Arduino Nano", 33}, {"COM", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ComFromEntry(c.entry), c.n) << c.entry;
}

}  // namespace
}  // namespace velko
