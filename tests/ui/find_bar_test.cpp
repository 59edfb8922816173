// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "app/terminal_text.h"
#include "support/started_window.h"
#include "terminal/hex_views.h"
#include "ui/controls.h"
#include "ui/find_bar.h"
#include "ui/main_window.h"

namespace velko {
namespace {

struct Searching : StartedWindow {
    MainWindow* w = &window;
    explicit Searching(const char* settings = "")
        : StartedWindow([settings](StartedWindow&) {
              QFile f("velko.tpx");
              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              f.write(settings);
          }) {
        ReplaceTerminalText(app, "boot\r\nvalue=1\r\nVALUE=2\r\nend\r\n");
        w->input->setText("typed");
        w->input->setFocus();
    }
    void Open(const char* needle) {
        QTest::keyClick(w->input, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w->find_bar->edit, needle);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->find_bar->edit, Qt::Key(key), mods);
    }
    QString Selected() const { return w->terminal->selectedText(); }
    qsizetype At() const { return w->terminal->selectionStart(); }
};

TEST(FindBar, ReturnAndShiftReturnStepThroughMatchesAndWrap) {
    Searching t;
    t.Open("value");
    ASSERT_FALSE(t.w->find_bar->isHidden());
    EXPECT_TRUE(t.w->find_bar->edit->hasFocus());
    t.Key(Qt::Key_Return);
    EXPECT_EQ(t.At(), 6);
    EXPECT_EQ(t.Selected(), "value");
    EXPECT_EQ(t.w->find_bar->status->text(), "1 of 2");
    t.Key(Qt::Key_Return);
    EXPECT_EQ(t.At(), 15);
    EXPECT_EQ(t.Selected(), "VALUE");
    t.Key(Qt::Key_Return);
    EXPECT_EQ(t.At(), 6);
    EXPECT_EQ(t.w->find_bar->status->text(), "1 of 2, wrapped");
    t.Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(t.At(), 15);
    t.Key(Qt::Key_Up);
    EXPECT_EQ(t.At(), 6);
    t.Key(Qt::Key_Down);
    EXPECT_EQ(t.At(), 15);
    // None of these reached the window: the typed line was neither sent nor replaced.
    EXPECT_EQ(t.w->input->text(), "typed");
    EXPECT_TRUE(t.app.s.CommandHistory.isEmpty());
}

// On an X display without a window manager the window is never made the
// active one, yet the keys reach its widgets: its shortcuts act on them too.
TEST(FindBar, CtrlFOpensItWhenTheWindowIsNotTheActiveOne) {
    Searching t;
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(t.w->isActiveWindow());
    QTest::keyClick(t.w->input, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(t.w->find_bar->isHidden());
}

// Drawn, on the window's black: the field's frame, and the match count beside it.
TEST(FindBar, TheFieldAndTheCountShowOnTheBlackWindow) {
    Searching t;
    t.Open("value");
    t.Key(Qt::Key_Return);
    ASSERT_EQ(t.w->find_bar->status->text(), "1 of 2");
    auto bright = [](QColor c) { return c.lightness() > 80; };
    t.w->input->setFocus();  // the frame shows without the focus too
    const QImage field = t.w->find_bar->edit->grab().toImage();
    const int h = field.height(), wd = field.width();
    for (const QPoint p :
         {QPoint(wd / 2, 0), QPoint(wd / 2, h - 1), QPoint(0, h / 2), QPoint(wd - 1, h / 2)})
        EXPECT_TRUE(bright(field.pixelColor(p)))
            << p.x() << "," << p.y() << " " << field.pixelColor(p).name().toStdString();
    EXPECT_EQ(field.pixelColor(wd - 4, h / 2).rgb(), QColor(Qt::black).rgb());
    const QImage count = t.w->find_bar->grab(t.w->find_bar->status->geometry()).toImage();
    bool drawn = false;
    for (int x = 0; x < count.width() && !drawn; ++x)
        for (int y = 0; y < count.height() && !drawn; ++y) drawn = bright(count.pixelColor(x, y));
    EXPECT_TRUE(drawn) << "the match count is not to be seen";
}

TEST(FindBar, NoMatchSaysSoAndKeepsTheView) {
    Searching t;
    t.Open("missing");
    const qsizetype caret = t.w->terminal->caret();
    t.Key(Qt::Key_Return);
    EXPECT_EQ(t.w->find_bar->status->text(), "Not found");
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_EQ(t.Selected(), "");
    EXPECT_EQ(t.w->terminal->caret(), caret);
}

// While the bar is open the match stays, with either setting; closed, the
// next text shows the end again, or with holdview the view stays where it is.
TEST(FindBar, MatchStaysSelectedAndInSightWhileTextArrives) {
    for (const char* settings : {"", "holdview = 1\r\n"}) {
        SCOPED_TRACE(settings);
        const bool held = *settings != 0;
        Searching t(settings);
        t.Open("end");
        t.Key(Qt::Key_Return);
        ASSERT_EQ(t.Selected(), "end");
        ASSERT_TRUE(t.w->terminal->atEnd());  // the match is on the last page: it would follow
        for (int i = 0; i < 100; ++i) AppendTerminal(t.app, "more\r\n");
        EXPECT_EQ(t.Selected(), "end");
        EXPECT_EQ(t.w->terminal->firstVisibleLine(), 0);
        // Four lines and 100 new ones from the top: those out of sight are told of.
        TerminalView* view = t.w->terminal;
        const int rows = view->viewport()->height() / QFontMetrics(view->font()).lineSpacing();
        EXPECT_EQ(view->newLinesBelow(), 4 + 100 - rows);
        EXPECT_TRUE(view->belowNotice()->isVisible());
        t.Key(Qt::Key_Escape);
        AppendTerminal(t.app, "again\r\n");
        EXPECT_EQ(t.Selected(), held ? "end" : "");
        EXPECT_EQ(t.w->terminal->firstVisibleLine() == 0, held);
        EXPECT_EQ(t.w->terminal->atEnd(), !held);
    }
}

TEST(FindBar, ButtonsDoWhatItsKeysDo) {
    Searching t;
    t.Open("value");
    FindBar* bar = t.w->find_bar;
    // Side by side in the bar, none squeezed away.
    const QWidget* row[] = {bar->caption, bar->edit,   bar->previous,
                            bar->next,    bar->status, bar->close};
    for (size_t i = 0; i < std::size(row); ++i) {
        EXPECT_TRUE(row[i]->isVisible()) << i;
        EXPECT_GT(row[i]->width(), 0) << i;
        EXPECT_TRUE(bar->rect().contains(row[i]->geometry())) << i;
        if (i > 0) {
            EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left()) << i;
        }
    }
    QTest::mouseClick(bar->next, Qt::LeftButton);
    EXPECT_EQ(t.At(), 6);
    QTest::mouseClick(bar->next, Qt::LeftButton);
    EXPECT_EQ(t.At(), 15);
    EXPECT_EQ(bar->status->text(), "2 of 2");
    QTest::mouseClick(bar->previous, Qt::LeftButton);
    EXPECT_EQ(t.At(), 6);
    EXPECT_TRUE(bar->edit->hasFocus());  // typing goes on into the needle
    QTest::mouseClick(bar->close, Qt::LeftButton);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(t.w->input->hasFocus());
    EXPECT_EQ(t.w->input->text(), "typed");
}

TEST(FindBar, EscapeClosesAndTheLayoutComesBack) {
    Searching t;
    const QRect full = t.w->terminal->geometry();
    ASSERT_EQ(full, QRect(2, 46, 896, 522));
    t.Open("end");
    EXPECT_EQ(t.w->terminal->geometry(), QRect(2, 46, 896, 522 - kFindBarHeight));
    EXPECT_EQ(t.w->find_bar->geometry(), QRect(2, 46 + 522 - kFindBarHeight, 896, kFindBarHeight));
    t.w->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(t.w->terminal->geometry(), QRect(2, 46, 996, 602 - kFindBarHeight));
    EXPECT_EQ(t.w->find_bar->geometry().bottom(), 46 + 602 - 1);

    t.Key(Qt::Key_Escape);
    EXPECT_TRUE(t.w->find_bar->isHidden());
    EXPECT_TRUE(t.w->input->hasFocus());
    EXPECT_EQ(t.w->terminal->geometry(), QRect(2, 46, 996, 602));
    t.w->resize(900, 620);
    QApplication::processEvents();
    EXPECT_EQ(t.w->terminal->geometry(), full);
}

TEST(FindBar, NotOpenedOverAHexView) {
    Searching t;
    ToggleHexView(t.app);
    ASSERT_TRUE(HexModeActive(t.app.s));
    QTest::keyClick(t.w->input, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(t.w->find_bar->isHidden());
    EXPECT_EQ(t.tone.count(100), 1);
}

}  // namespace
}  // namespace velko
