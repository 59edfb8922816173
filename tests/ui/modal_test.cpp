// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modal.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "drive_modal.h"
#include "platform/posix_serial_port.h"
#include "serial/serial_ops.h"
#include "support/pty_pair.h"
#include "ui/baud_dialogs.h"
#include "ui/controls.h"

namespace velko {
namespace {

struct PlaceCase {
    const char* name;
    QPoint main_pos;
    QSize main_inner;
    QSize screen;
    QSize dialog;
    int margin;
    QPoint expected;
};

const PlaceCase kPlaceCases[] = {
    {"terminal dialog centred", {100, 100}, {900, 620}, {1920, 1080}, {380, 210}, 0, {360, 305}},
    {"bootloader dialog centred", {100, 100}, {900, 620}, {1920, 1080}, {380, 175}, 0, {360, 322}},
    {"odd difference truncates", {0, 0}, {101, 101}, {1920, 1080}, {100, 100}, 0, {0, 0}},
    {"main far off the left edge", {-900, 100}, {900, 620}, {1920, 1080}, {380, 210}, 0, {0, 305}},
    {"main above the top edge", {100, -700}, {900, 620}, {1920, 1080}, {380, 210}, 0, {360, 0}},
    {"main past the right edge", {1800, 100}, {900, 620}, {1920, 1080}, {380, 210}, 0, {1540, 305}},
    {"main past the bottom edge", {100, 900}, {900, 620}, {1920, 1080}, {380, 210}, 0, {360, 870}},
    {"help near the right edge keeps 6 px",
     {1500, 100},
     {900, 620},
     {1920, 1080},
     {640, 480},
     6,
     {1274, 170}},
    {"donation in the lower right corner",
     {1700, 900},
     {900, 620},
     {1920, 1080},
     {360, 140},
     6,
     {1554, 934}},
    {"window larger than the screen stays at 0,0",
     {100, 100},
     {900, 620},
     {300, 200},
     {640, 480},
     6,
     {0, 0}},
    {"exactly fitting at the edge is left alone",
     {0, 0},
     {1920, 1080},
     {1920, 1080},
     {1920, 1080},
     6,
     {0, 0}},
};

TEST(PlaceDialog, CentresAndKeepsOnScreen) {
    for (const PlaceCase& c : kPlaceCases) {
        EXPECT_EQ(PlaceDialogOn(c.main_pos, c.main_inner, c.screen, c.dialog, c.margin), c.expected)
            << c.name;
    }
}

TEST(PlaceDialog, UsesTheMainWindowAndThePrimaryScreen) {
    WindowApp t;
    t.window.move(40, 30);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(PlaceDialog(t.window, 380, 210),
              PlaceDialogOn(t.window.frameGeometry().topLeft(), QSize(900, 620), screen,
                            QSize(380, 210)));
}

TEST(ModalWindow, OwnedByTheMainWindowWhichIsDisabledMeanwhile) {
    WindowApp t;
    t.window.move(100, 100);
    ModalWindow window(t.window, "Test", QSize(300, 100), "#123456", kTerminalBaudEscape);
    bool checked = false;
    const auto played = WhenOpen<ModalWindow>([&](ModalWindow* w) {
        checked = true;
        EXPECT_EQ(w, &window);
        EXPECT_EQ(w->parentWidget(), &t.window);
        EXPECT_FALSE(t.window.isEnabled());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(w->windowTitle(), "Test");
        EXPECT_EQ(w->size(), QSize(300, 100));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());  // not resizable
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 300, 100));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor("#123456"));
        // Reception goes on while the window is open.
        EXPECT_TRUE(t.app.timers.timer(Timer::poll).isActive());
        w->reject();
    });
    window.Run();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(t.window.isEnabled());
    EXPECT_FALSE(window.isVisible());
}

TEST(ModalWindow, EscapeRaisesTheWindowsEventAndReturnNothing) {
    WindowApp t;
    struct Case {
        int escape_event;
        int key;
        bool closes;
    };
    const Case cases[] = {
        {kHelpEscape, Qt::Key_Escape, true},
        {0, Qt::Key_Escape, false},  // a window without an Escape event stays
        {kHelpEscape, Qt::Key_Return, false},
        {kHelpEscape, Qt::Key_Enter, false},
    };
    for (const Case& c : cases) {
        ModalWindow window(t.window, "Keys", QSize(200, 80), "#000000", c.escape_event);
        auto* button = new QPushButton("Default?", &window);  // Return must not click it
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        std::vector<int> events;
        QObject::connect(&window, &ModalWindow::menuEvent, [&](int e) { events.push_back(e); });
        bool still_open = false;
        const auto played = WhenOpen<ModalWindow>([&](ModalWindow* w) {
            QTest::keyClick(w, Qt::Key(c.key));
            still_open = w->isVisible();
            if (still_open) w->reject();
        });
        window.Run();
        EXPECT_EQ(still_open, !c.closes) << c.escape_event << " " << c.key;
        EXPECT_EQ(clicks, 0);
        if (c.closes)
            EXPECT_EQ(events, std::vector<int>{c.escape_event});
        else
            EXPECT_TRUE(events.empty());
    }
}

TEST(ModalWindow, CloseBoxEndsTheLoop) {
    WindowApp t;
    ModalWindow window(t.window, "Close", QSize(200, 80), "#000000", 0);
    const auto played = WhenOpen<ModalWindow>([](ModalWindow* w) { w->close(); });
    EXPECT_EQ(window.Run(), QDialog::Rejected);
    EXPECT_TRUE(t.window.isEnabled());
}

// A board that keeps printing while the terminal baud dialog is open: its loop
// runs the main window's receive timer, so every byte arrives meanwhile.
TEST(ModalWindow, ReceptionGoesOnWhileADialogIsOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    WindowApp t;
    PosixSerialPort real;
    t.app.p.port = &real;
    t.app.s.port_paths[9] = pty.slave_path;
    t.app.s.com = 9;
    ASSERT_TRUE(OpenSerialPort(t.app, 9, 921600));
    t.app.s.open_port = 9;

    // Far more than the kernel holds for an unread tty.
    QByteArray payload;
    for (int i = 0; payload.size() < 512 * 1024; ++i)
        payload += "line " + QByteArray::number(i) + "\r\n";
    qsizetype sent = 0;
    bool ended_by_data = false;
    const auto played = WhenOpen<TerminalBaudWindow>(
        [&](TerminalBaudWindow* w) {
            // The board: writes whenever the pseudo-terminal takes more, from the dialog's own
            // loop.
            auto* board = new QTimer(w);
            board->setInterval(0);
            QObject::connect(board, &QTimer::timeout, [&, w] {
                if (sent < payload.size()) {
                    const ssize_t n = ::write(pty.master, payload.constData() + sent,
                                              size_t(payload.size() - sent));
                    if (n > 0) sent += n;
                }
                if (t.app.s.rx_count == payload.size()) {
                    ended_by_data = true;
                    w->reject();
                }
            });
            board->start();
            // Upper bound only; a stalled reception fails here instead of hanging.
            QTimer::singleShot(30000, w, [w] { w->reject(); });
        },
        false);
    TerminalBaudDialog(t.window, 921600);
    real.close();
    EXPECT_TRUE(ended_by_data);
    EXPECT_EQ(t.app.s.rx_count, payload.size());
    EXPECT_EQ(t.app.s.RxText, QString::fromLatin1(payload));
}

}  // namespace
}  // namespace velko
