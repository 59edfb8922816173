// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "app/terminal_text.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/streaming.h"

namespace velko {
namespace {

// 300 lines a second: 15 lines every 50 ms tick of the receive timer.
constexpr int kLinesPerTick = 15;

void ClickNotice(Streaming& t) {
    const QLabel* notice = t.view->belowNotice();
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(const_cast<QLabel*>(notice), Qt::LeftButton);
    QApplication::processEvents();  // the view asks for what it did not take
}

// Held back while a board prints 300 lines a second, the terminal text's cut
// takes the lines being read every few seconds (about 850 lines each time);
// the view keeps showing them, and the selection in them, until the user
// goes back to the end.
TEST(HoldView, TheLinesInSightStayWhenTheCutTakesThemFromTheTerminalText) {
    Streaming t(kHoldView);
    QTest::keyClick(t.view, Qt::Key_PageUp);
    const QStringList in_sight = t.InSight();
    ASSERT_GT(in_sight.size(), 10);
    const qsizetype line = t.view->shown().indexOf(in_sight[3]);
    t.view->SelectRange(line, line + in_sight[3].size());
    const int64_t first_before = t.app.terminal_appended - t.app.s.TerminalText.size();

    const int ticks = 20 * 20;  // twenty seconds
    for (int tick = 0; tick < ticks; ++tick) {
        t.Arrive(kLinesPerTick, kLinesPerTick);
        ASSERT_EQ(t.InSight(), in_sight) << "after " << t.lines << " lines, tick " << tick;
    }
    const int64_t first_after = t.app.terminal_appended - t.app.s.TerminalText.size();
    EXPECT_GT(first_after - first_before, 6 * 50000);  // cut again and again
    EXPECT_LE(t.app.s.TerminalText.size(), 200000);    // the terminal text is cut as always
    EXPECT_FALSE(t.app.s.TerminalText.contains(in_sight.back()));
    EXPECT_EQ(t.view->selectedText(), in_sight[3]);
    EXPECT_FALSE(t.view->atEnd());
    EXPECT_EQ(t.view->newLinesBelow(), ticks * kLinesPerTick);
    EXPECT_EQ(t.view->belowNotice()->text(), "6000 new lines below");
    EXPECT_LT(t.view->shown().size(), 1000000);

    ClickNotice(t);
    EXPECT_TRUE(t.view->atEnd());
    EXPECT_EQ(t.view->shown(), t.app.s.TerminalText);  // back at the end: as cut
    EXPECT_FALSE(t.view->belowNotice()->isVisible());
    EXPECT_EQ(t.view->lineText(t.view->lineCount() - 2), StreamLine(t.lines - 1).chopped(2));
    t.Arrive(1);
    EXPECT_TRUE(t.view->atEnd());  // and follows it again
}

// Scrolled back for long, the view takes no more than a bound and counts the
// lines it did not take; back at the end it catches up without a new line.
TEST(HoldView, HeldForLongItKeepsABoundAndCatchesUpAtTheEnd) {
    Streaming t(kHoldView);
    QTest::keyClick(t.view, Qt::Key_Home, Qt::ControlModifier);
    const QStringList in_sight = t.InSight();
    t.Arrive(15000, 50);  // about 1.2 million characters
    EXPECT_EQ(t.InSight(), in_sight);
    EXPECT_LE(t.view->shown().size(), 1000000);
    EXPECT_EQ(t.view->newLinesBelow(), 15000);

    QScrollBar* bar = t.view->verticalScrollBar();
    bar->setValue(bar->maximum());  // the end of what it holds
    QApplication::processEvents();
    EXPECT_TRUE(t.view->atEnd());
    EXPECT_EQ(t.view->shown(), t.app.s.TerminalText);
    EXPECT_FALSE(t.view->belowNotice()->isVisible());
    EXPECT_EQ(t.view->lineText(t.view->lineCount() - 2), StreamLine(t.lines - 1).chopped(2));
}

// What the view held back goes when the text is emptied (Clear) and when the
// view is (Ctrl+L, which shows the terminal text again with the next line).
TEST(HoldView, ClearingLetsGoOfWhatTheViewHeld) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "Clear" : "Ctrl+L");
        Streaming t(kHoldView);
        QTest::keyClick(t.view, Qt::Key_PageUp);
        t.Arrive(3000);  // the lines in sight are cut from the terminal text
        ASSERT_NE(t.view->shown(), t.app.s.TerminalText);
        if (whole)
            DispatchControlEvent(t.window, kClearButton);
        else
            DispatchMenuEvent(t.window, kClearView);
        EXPECT_FALSE(t.view->belowNotice()->isVisible());
        EXPECT_EQ(t.view->newLinesBelow(), 0);
        t.Arrive(2);
        EXPECT_EQ(t.view->shown(), t.app.s.TerminalText);
        EXPECT_TRUE(t.view->atEnd());
        if (whole) {
            EXPECT_EQ(t.view->lineCount(), 3);
        }
    }
}

}  // namespace
}  // namespace velko
