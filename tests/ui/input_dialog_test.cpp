// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_dialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "drive_modal.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

const char kPrompt[] = "0 = All   1 = RX only   2 = TX only";

TEST(InputDialog, WindowAndControls) {
    WindowApp t;
    t.window.move(100, 100);
    const auto played = WhenOpen<InputWindow>([&](InputWindow* w) {
        EXPECT_EQ(w->windowTitle(), "Log Mode");
        EXPECT_EQ(w->size(), QSize(380, 115));
        EXPECT_EQ(w->pos(), PlaceDialog(t.window, 380, 115));
        EXPECT_FALSE(t.window.isEnabled());
        EXPECT_EQ(w->prompt->text(), kPrompt);
        EXPECT_EQ(w->prompt->geometry(), QRect(4, 8, 372, 20));
        EXPECT_EQ(w->field->geometry(), QRect(4, 32, 372, 22));
        EXPECT_EQ(w->field->selectedText(), "2");
        EXPECT_EQ(w->ok->geometry(), QRect(216, 68, 76, 22));
        EXPECT_EQ(w->cancel->text(), "Cancel");
        EXPECT_EQ(w->cancel->geometry(), QRect(298, 68, 76, 22));
        // The buttons keep the toolkit's colours; the field and prompt take the window's.
        for (QPushButton* b : {w->ok, w->cancel}) {
            for (auto role : {QPalette::ButtonText, QPalette::Button}) {
                EXPECT_EQ(b->palette().color(role), QApplication::palette(b).color(role))
                    << b->text().toStdString();
                EXPECT_NE(b->palette().color(role), w->palette().color(role));
            }
        }
        EXPECT_EQ(w->field->palette().color(QPalette::Text), QColor("#44FF00"));
        EXPECT_EQ(w->prompt->palette().color(QPalette::WindowText), QColor("#DDDDDD"));
        w->reject();
    });
    InputDialog(t.window, "Log Mode", kPrompt, "2");
    EXPECT_TRUE(t.window.isEnabled());
}

TEST(InputDialog, AnswerOnlyWhenConfirmed) {
    using Act = std::function<void(InputWindow*)>;
    struct Case {
        const char* name;
        Act act;
        const char* answer;
        bool result;
    };
    const Case cases[] = {
        {"OK",
         [](InputWindow* w) {
             w->field->setText("1");
             w->ok->click();
         },
         "1", 1},
        {"Return",
         [](InputWindow* w) {
             QTest::keyClicks(w->field, "2x");
             QTest::keyClick(w->field, Qt::Key_Return);
         },
         "2x", 1},
        {"confirmed empty",
         [](InputWindow* w) {
             w->field->clear();
             w->ok->click();
         },
         "", 1},
        {"Cancel",
         [](InputWindow* w) {
             w->field->setText("1");
             w->cancel->click();
         },
         "", 0},
        {"close box", [](InputWindow* w) { w->close(); }, "", 0},
        {"Escape does nothing, then Cancel",
         [](InputWindow* w) {
             QTest::keyClick(w->field, Qt::Key_Escape);
             EXPECT_TRUE(w->isVisible());
             w->cancel->click();
         },
         "", 0},
    };
    for (const Case& c : cases) {
        WindowApp t;
        t.window.dialog_result = !c.result;
        const auto played = WhenOpen<InputWindow>(c.act);
        EXPECT_EQ(InputDialog(t.window, "Log Mode", kPrompt, "0"), c.answer) << c.name;
        EXPECT_EQ(t.window.dialog_result, c.result) << c.name;
    }
}

TEST(LogButton, StartsWithTheModeAskedAndStopsAgain) {
    WindowApp t;
    t.ask.file_answers << t.dir.filePath("rx.tpx");
    const auto played = WhenOpen<InputWindow>([](InputWindow* w) {
        EXPECT_EQ(w->field->text(), "0");
        w->field->setText("1");
        w->ok->click();
    });
    DispatchControlEvent(t.window, kLogButton);
    EXPECT_TRUE(t.app.s.log_active);
    EXPECT_EQ(t.app.s.log_mode, LogMode::rx_only);
    EXPECT_EQ(t.ask.asked_files.size(), 1);
    EXPECT_EQ(t.window.Button(kLogButton)->text(), "Log is ON");
    EXPECT_TRUE(t.window.windowTitle().contains("[LOG ON]"));
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
    EXPECT_TRUE(QFile::exists(t.dir.filePath("rx.tpx")));

    t.window.Button(kLogButton)->setFocus();
    DispatchControlEvent(t.window, kLogButton);  // no dialog while a log is on
    EXPECT_FALSE(t.app.s.log_active);
    EXPECT_EQ(t.window.Button(kLogButton)->text(), "Log is OFF");
    EXPECT_FALSE(t.window.windowTitle().contains("[LOG ON]"));
    EXPECT_EQ(t.window.focusWidget(), t.window.input);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Log stopped.\n"));
}

TEST(LogButton, CancelledQuestionsLeaveLoggingOff) {
    WindowApp t;
    const auto mode_cancelled = WhenOpen<InputWindow>([](InputWindow* w) { w->cancel->click(); });
    DispatchControlEvent(t.window, kLogButton);
    EXPECT_TRUE(t.ask.asked_files.isEmpty());  // no file requester after a cancelled mode

    // A mode answered, then the file requester cancelled: the mode is offered next time.
    const auto file_cancelled = WhenOpen<InputWindow>([](InputWindow* w) {
        w->field->setText("2");
        w->ok->click();
    });
    DispatchControlEvent(t.window, kLogButton);
    EXPECT_EQ(t.ask.asked_files.size(), 1);
    QString offered;
    const auto offered_again = WhenOpen<InputWindow>([&](InputWindow* w) {
        offered = w->field->text();
        w->cancel->click();
    });
    DispatchControlEvent(t.window, kLogButton);
    EXPECT_EQ(offered, "2");
    EXPECT_FALSE(t.app.s.log_active);
    EXPECT_EQ(t.window.Button(kLogButton)->text(), "Log is OFF");
    EXPECT_EQ(t.app.s.TerminalText, "");
}

}  // namespace
}  // namespace velko
