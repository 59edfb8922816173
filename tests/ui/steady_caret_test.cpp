// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/steady_caret.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>

#include "drive_modal.h"
#include "session/timer_work.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// Timers that would wake the window for InputLine: its own and its parts'
// (the caret's blink timer lives in a part of the line edit).
int InputTimers(QLineEdit* input) {
    QObjectList objects = {input};
    for (QObject* child : input->findChildren<QObject*>()) objects << child;
    int n = 0;
    for (QObject* o : objects)
        n += int(QAbstractEventDispatcher::instance()->registeredTimers(o).size());
    return n;
}

// Counts the paints of a widget.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST(SteadyCaret, ALongLineInTheInputLineLeavesNothingTicking) {
    const int flash_ms = QApplication::cursorFlashTime();
    ASSERT_GE(flash_ms, 2) << "the platform's caret does not blink";
    WindowApp t;
    QLineEdit* input = t.window.input;
    input->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(input->hasFocus());
    const int blinking = InputTimers(input);
    ASSERT_GT(blinking, 0);  // a short line: the caret blinks

    struct Step {
        const char* name;
        int chars;
        bool focus_on_input;
        bool steady;
    };
    const Step steps[] = {
        {"a line just short enough", kBlinkingCaretChars, true, false},
        {"one character more", kBlinkingCaretChars + 1, true, true},
        {"a megabyte recalled", 1048576, true, true},
        {"the focus on the terminal", 1048576, false, false},
        {"the focus back", 1048576, true, true},
        {"sent: empty again", 0, true, false},
    };
    for (const Step& s : steps) {
        if (s.focus_on_input)
            input->setFocus();
        else
            t.window.terminal->setFocus();
        input->setText(QString(s.chars, QChar('A')));
        QApplication::processEvents();
        EXPECT_EQ(InputTimers(input), s.steady || !s.focus_on_input ? 0 : blinking) << s.name;
        // Other controls blink as the desktop says whenever InputLine is not holding it.
        EXPECT_EQ(QApplication::cursorFlashTime(), s.steady ? 0 : flash_ms) << s.name;
    }

    // The window's own ticks do not touch InputLine either.
    input->setFocus();
    input->setText(QString(1048576, QChar('A')));
    QApplication::processEvents();
    PaintCount count;
    input->installEventFilter(&count);
    for (const Timer timer : kAllTimers) DispatchTimer(t.app, timer);
    QApplication::processEvents();
    input->removeEventFilter(&count);
    EXPECT_EQ(count.paints, 0);
}

TEST(SteadyCaret, TheBlinkTimeComesBackWithTheWindowGone) {
    const int flash_ms = QApplication::cursorFlashTime();
    {
        WindowApp t;
        t.window.input->setFocus();
        t.window.input->setText(QString(kBlinkingCaretChars + 1, QChar('A')));
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), flash_ms);
}

}  // namespace
}  // namespace velko
