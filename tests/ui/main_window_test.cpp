// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QTest>

#include "app/title.h"
#include "drive_modal.h"
#include "serial/connection.h"
#include "support/started_window.h"
#include "ui/baud_dialogs.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/fitting_button.h"
#include "ui/main_window.h"
#include "ui/windowed.h"

namespace velko {
namespace {

using Started = StartedWindow;

// The settings file the next StartUp reads, in the current folder.
bool WriteSettingsFile(QByteArrayView text) {
    QFile f("velko.tpx");
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), text.size()) == text.size();
}

TEST(MainWindow, ControlsAtTheirPlacesAndAfterResize) {
    Started t;
    MainWindow* w = &t.window;
    EXPECT_EQ(w->size(), QSize(900, 620));
    EXPECT_EQ(w->port_list->geometry(), QRect(796, 3, 100, 18));
    EXPECT_EQ(w->Button(kDonateButton)->geometry(), QRect(796, 24, 100, 18));
    EXPECT_EQ(w->Button(kComButton)->geometry(), QRect(4, 3, 80, 18));
    EXPECT_EQ(w->Button(kClearButton)->geometry(), QRect(419, 24, 80, 18));
    EXPECT_EQ(w->terminal->geometry(), QRect(2, 46, 896, 522));
    EXPECT_EQ(w->input->geometry(), QRect(2, 570, 820, 22));
    EXPECT_EQ(w->send->geometry(), QRect(826, 570, 70, 22));
    EXPECT_EQ(w->status->geometry(), QRect(2, 596, 896, 20));
    EXPECT_EQ(w->input->maxLength(), 1048576);

    w->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(w->terminal->geometry(), QRect(2, 46, 996, 602));
    EXPECT_EQ(w->canvas->geometry(), QRect(2, 46, 978, 602));
    EXPECT_EQ(w->scroll->geometry(), QRect(980, 46, 18, 602));
    EXPECT_EQ(w->input->geometry(), QRect(2, 650, 920, 22));
    EXPECT_EQ(w->send->geometry(), QRect(926, 650, 70, 22));
    EXPECT_EQ(w->status->geometry(), QRect(2, 676, 996, 20));
    EXPECT_EQ(w->port_list->geometry(), QRect(896, 3, 100, 18));
    EXPECT_EQ(w->Button(kDonateButton)->geometry(), QRect(896, 24, 100, 18));
    EXPECT_EQ(w->Button(kComButton)->geometry(), QRect(4, 3, 80, 18));  // layout buttons stay

    w->resize(50, 40);  // smaller than the margins: sizes stop at 0
    QApplication::processEvents();
    EXPECT_GE(w->terminal->width(), 0);
    EXPECT_GE(w->terminal->height(), 0);
}

TEST(MainWindow, FirstStartShowsTheReadyMessagesAndDefaults) {
    Started t;
    MainWindow* w = &t.window;
    EXPECT_TRUE(t.app.s.TerminalText.startsWith("[SYS] Velko build: "));
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("\n[SYS] Velko ready. Press COM button to connect.\n"));
    EXPECT_EQ(t.app.s.TerminalText.count("[SYS] "), 2);
    EXPECT_EQ(w->terminal->shown(), t.app.s.TerminalText);
    EXPECT_EQ(w->windowTitle(), "Velko V0.7beta 9e60 | COM1 | BL:115200 | T:115200 [CLOSED]");
    EXPECT_EQ(w->status->text(), "Ready");
    EXPECT_EQ(w->Button(kComButton)->text(), "COM1: Open");
    EXPECT_EQ(w->Button(kLogButton)->text(), "Log is OFF");
    EXPECT_EQ(w->Button(kHexAsciiButton)->text(), "Log: ASCII");
    EXPECT_EQ(w->Button(kEchoButton)->text(), "ECHO ON");
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_TRUE(w->canvas->isHidden());
    EXPECT_TRUE(w->scroll->isHidden());
}

TEST(MainWindow, SysmsgOffStartsSilent) {
    Started t([](StartedWindow&) { ASSERT_TRUE(WriteSettingsFile("sysmsg = 0\r\n")); });
    EXPECT_TRUE(t.app.s.TerminalText.isEmpty());
}

TEST(MainWindow, ReturnSendsOnlyFromTheInputLine) {
    Started t;
    t.OpenPort();
    MainWindow* w = &t.window;
    w->input->setText("AT");
    w->terminal->setFocus();
    QTest::keyClick(w->terminal, Qt::Key_Return);
    EXPECT_TRUE(t.port.written.empty());
    EXPECT_EQ(w->input->text(), "AT");

    w->input->setFocus();
    QTest::keyClick(w->input, Qt::Key_Return);
    EXPECT_EQ(std::string(t.port.written.begin(), t.port.written.end()), "AT\r");
    EXPECT_TRUE(w->input->text().isEmpty());
    EXPECT_EQ(t.app.s.CommandHistory, QStringList{"AT"});

    // Up in TerminalView moves within the view and leaves the history alone.
    w->terminal->setFocus();
    QTest::keyClick(w->terminal, Qt::Key_Up);
    EXPECT_TRUE(w->input->text().isEmpty());
    EXPECT_EQ(t.app.s.history_index, -1);
    w->input->setFocus();
    QTest::keyClick(w->input, Qt::Key_Up);
    EXPECT_EQ(w->input->text(), "AT");
}

TEST(MainWindow, CtrlLEmptiesTheViewOnlyUntilTheNextAppend) {
    Started t;
    MainWindow* w = &t.window;
    QTest::keyClick(w->input, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(w->terminal->toPlainText().isEmpty());
    EXPECT_FALSE(t.app.s.TerminalText.isEmpty());
    DispatchControlEvent(t.window, kEchoButton);
    EXPECT_EQ(w->terminal->shown(), t.app.s.TerminalText);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Echo: 0\n"));
    EXPECT_EQ(w->Button(kEchoButton)->text(), "ECHO OFF");
}

// echo = 5 and sysmsg = 2 by hand in the settings file: both are on, and the
// controls that show or switch them agree.
TEST(MainWindow, FlagsWrittenAsOtherNumbersAreOnAndSwitchOff) {
    Started t([](StartedWindow&) { ASSERT_TRUE(WriteSettingsFile("echo = 5\r\nsysmsg = 2\r\n")); });
    EXPECT_EQ(t.window.Button(kEchoButton)->text(), "ECHO ON");
    t.window.Button(kEchoButton)->click();
    EXPECT_EQ(t.window.Button(kEchoButton)->text(), "ECHO OFF");
    EXPECT_FALSE(t.app.s.echo);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Echo: 0\n"));
    QString sys_caption;
    const auto played = WhenOpen<TerminalBaudWindow>([&](TerminalBaudWindow* w) {
        sys_caption = w->sys->text();
        w->sys->click();  // messages off
        w->ok->click();
    });
    t.window.Button(kTBaudButton)->click();
    EXPECT_EQ(sys_caption, "SYS ON");
    EXPECT_FALSE(t.app.s.sysmsg);
    ShutDown(t.window);
}

// The columns of 'button' where its caption draws anything: the button drawn
// with and without it, compared.
std::pair<int, int> InkColumns(QPushButton* button) {
    const QImage with = button->grab().toImage();
    const QString caption = button->text();
    button->setText("");
    const QImage without = button->grab().toImage();
    button->setText(caption);
    int first = with.width(), last = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// COM1 to COM255, open and closed, in the COM button's 80 x 18 pixels: the
// caption is drawn whole, and one that fits keeps the button font as it is.
TEST(MainWindow, ComButtonCaptionsFitTheButton) {
    Started t;
    auto* b = qobject_cast<FittingButton*>(t.window.Button(kComButton));
    ASSERT_NE(b, nullptr);
    for (const int64_t com : {1, 20, 255}) {
        for (const bool open : {false, true}) {
            t.app.s.com = com;
            t.app.s.open_port = open ? com : 0;
            UpdateTitle(t.app);
            const QString caption = b->text();
            EXPECT_EQ(b->geometry(), QRect(4, 3, 80, 18)) << caption.toStdString();
            QStyleOptionButton option;
            option.initFrom(b);
            const QRect room =
                b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            const QFont font = b->CaptionFont();
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(caption), b->CaptionRoom())
                << caption.toStdString();
            if (QFontMetrics(t.window.button_font).horizontalAdvance(caption) <= b->CaptionRoom()) {
                EXPECT_EQ(font, t.window.button_font) << caption.toStdString();
            }
            // Drawn, not only measured: a blank column inside the frame on either side.
            const auto [first, last] = InkColumns(b);
            EXPECT_GT(first, room.left()) << caption.toStdString();
            EXPECT_LT(last, room.right()) << caption.toStdString();
        }
    }
}

TEST(MainWindow, PositionOutsideEveryScreenIsPulledBack) {
    const QPoint far = OnScreenPosition(QPoint(-50000, 90000), QSize(900, 620));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(far));
    EXPECT_EQ(OnScreenPosition(QPoint(100, 100), QSize(900, 620)), QPoint(100, 100));
}

// Sizes in the settings file are held to the screen when applied; a place is
// taken as written, and the size written back is the window's real one.
TEST(MainWindow, SizesFromTheSettingsFileAreHeldToTheScreen) {
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_LT(room.width(), 40000);
    struct Case {
        const char* settings;
        QSize window;
        QRect com;    // the COM button (10)
        QRect flash;  // the Flash button (15)
    };
    const Case cases[] = {
        {"", {900, 620}, {4, 3, 80, 18}, {87, 24, 80, 18}},
        {"win_w = 40000\r\n", {room.width(), 620}, {4, 3, 80, 18}, {87, 24, 80, 18}},
        {"win_w = 40000\r\nwin_h = 40000\r\n", room, {4, 3, 80, 18}, {87, 24, 80, 18}},
        {"but10 = 0,0,1000000,1000000\r\n", {900, 620}, {QPoint(0, 0), room}, {87, 24, 80, 18}},
        {"but15 = -10,200,90,30\r\nbut10 = 5000,5000,80,18\r\n",
         {900, 620},
         {5000, 5000, 80, 18},
         {-10, 200, 90, 30}},
    };
    for (const Case& c : cases) {
        Started t([&c](StartedWindow&) { ASSERT_TRUE(WriteSettingsFile(c.settings)); });
        EXPECT_EQ(t.window.size(), c.window) << c.settings;
        EXPECT_EQ(t.window.Button(kComButton)->geometry(), c.com) << c.settings;
        EXPECT_EQ(t.window.Button(kFlashButton)->geometry(), c.flash) << c.settings;
        t.window.resize(t.window.size() + QSize(4, 4));  // a resize keeps the buttons held too
        QApplication::processEvents();
        EXPECT_EQ(t.window.port_list->height(), c.com.height()) << c.settings;
        EXPECT_EQ(t.window.grab().size(), t.window.size()) << c.settings;  // drawn whole
        ShutDown(t.window);
        QFile f("velko.tpx");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(f.readAll());
        const QSize real = c.window + QSize(4, 4);
        EXPECT_TRUE(saved.contains("\r\nwin_w = " + QString::number(real.width()) + "\r\n"))
            << c.settings;
        EXPECT_TRUE(saved.contains("\r\nwin_h = " + QString::number(real.height()) + "\r\n"))
            << c.settings;
    }
}

}  // namespace
}  // namespace velko
