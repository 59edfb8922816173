// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "app/terminal_text.h"
#include "terminal/receive.h"
#include "ui/main_window.h"
#include "ui/streaming.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

// Every way a user scrolls back.
struct ScrollBack {
    const char* how;
    std::function<void(Streaming&)> scroll_back;
};
const ScrollBack kScrollBacks[] = {
    {"wheel",
     [](Streaming& t) {
         QWidget* vp = t.view->viewport();
         const QPoint at(100, 100);
         QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(vp, &e);
     }},
    {"scroll bar arrow",
     [](Streaming& t) {
         QScrollBar* bar = t.view->verticalScrollBar();
         const QPoint arrow(bar->width() / 2, 3);
         SendMouse(bar, QEvent::MouseButtonPress, arrow, Qt::LeftButton);
         SendMouse(bar, QEvent::MouseButtonRelease, arrow, Qt::NoButton);
     }},
    {"held thumb",  // pressed, moved up and still held while the lines arrive
     [](Streaming& t) {
         QScrollBar* bar = t.view->verticalScrollBar();
         const QPoint thumb = ThumbCentre(bar);
         SendMouse(bar, QEvent::MouseButtonPress, thumb, Qt::LeftButton);
         SendMouse(bar, QEvent::MouseMove, thumb - QPoint(0, 100), Qt::LeftButton);
     }},
    {"Page Up", [](Streaming& t) { QTest::keyClick(t.view, Qt::Key_PageUp); }},
    {"Ctrl+Home", [](Streaming& t) { QTest::keyClick(t.view, Qt::Key_Home, Qt::ControlModifier); }},
    {"Shift+Up, a selection",
     [](Streaming& t) {
         for (int i = 0; i < 40; ++i) QTest::keyClick(t.view, Qt::Key_Up, Qt::ShiftModifier);
     }},
};

void LetGoOfTheThumb(Streaming& t) {
    QScrollBar* bar = t.view->verticalScrollBar();
    if (bar->isSliderDown()) SendMouse(bar, QEvent::MouseButtonRelease, QPoint(), Qt::NoButton);
}

// By default every append shows the end with the caret there, and a selection
// is gone; whichever way the user scrolled back.
TEST(TerminalViewScroll, ByDefaultEveryAppendShowsTheEndAndEndsTheSelection) {
    for (const ScrollBack& c : kScrollBacks) {
        SCOPED_TRACE(c.how);
        Streaming t;
        c.scroll_back(t);
        ASSERT_FALSE(t.view->atEnd());
        const bool selected = t.view->selectionEnd() > t.view->selectionStart();
        t.Arrive(1);
        EXPECT_TRUE(t.view->atEnd());
        EXPECT_EQ(t.view->caret(), t.view->shown().size());
        EXPECT_EQ(t.view->selectionStart(), t.view->selectionEnd());
        if (selected) {
            EXPECT_EQ(t.view->selectedText(), "");
        }
        EXPECT_EQ(t.view->lineText(t.view->lineCount() - 2), StreamLine(t.lines - 1).chopped(2));
        EXPECT_FALSE(t.view->belowNotice()->isVisible());
        LetGoOfTheThumb(t);
    }
}

TEST(TerminalViewScroll, HeldScrolledBackItStaysWhileLinesArriveAndAtTheEndItFollows) {
    for (const ScrollBack& c : kScrollBacks) {
        SCOPED_TRACE(c.how);
        Streaming t(kHoldView);
        ASSERT_TRUE(t.view->atEnd());
        c.scroll_back(t);
        ASSERT_FALSE(t.view->atEnd());
        t.view->horizontalScrollBar()->setValue(7);
        const QString top = t.TopLine();
        const QString selected = t.view->selectedText();
        t.Arrive(1000);
        EXPECT_EQ(t.TopLine(), top);
        EXPECT_EQ(t.view->selectedText(), selected);
        EXPECT_FALSE(t.view->atEnd());
        EXPECT_EQ(t.view->horizontalScrollBar()->value(), 7);
        EXPECT_GT(t.view->verticalScrollBar()->maximum(), 1000);  // the bar shows what came
        EXPECT_EQ(t.view->newLinesBelow(), 1000);
        LetGoOfTheThumb(t);

        QTest::keyClick(t.view, Qt::Key_End, Qt::ControlModifier);  // back to the end
        EXPECT_FALSE(t.view->belowNotice()->isVisible());
        t.Arrive(20);
        EXPECT_TRUE(t.view->atEnd());
        EXPECT_EQ(t.view->lineText(t.view->lineCount() - 2), StreamLine(t.lines - 1).chopped(2));
        EXPECT_EQ(t.view->newLinesBelow(), 0);
    }
}

TEST(TerminalViewScroll, HeldAtTheEndAFrontCutTakesTheLinesLikeTheTerminalText) {
    Streaming t(kHoldView);
    t.Arrive(3000);  // several cuts
    ASSERT_GT(t.app.terminal_appended - t.app.s.TerminalText.size(), 0);
    EXPECT_TRUE(t.view->atEnd());
    EXPECT_EQ(t.view->shown(), t.app.s.TerminalText);
    const QString shown = ViewForm(t.app.s.TerminalText, false);
    EXPECT_EQ(t.view->lineText(0), shown.section(u'\n', 0, 0));
}

// Where the platform has no primary selection (the offscreen one used for
// tests), the mouse selection's path is tried with the clipboard.
QClipboard::Mode MouseTarget(Streaming& t) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) return QClipboard::Selection;
    clipboard->setText("before");
    QWidget* vp = t.view->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, QPoint(90, 20), Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, QPoint(90, 20), Qt::NoButton);
    EXPECT_FALSE(t.view->selectedText().isEmpty());
    EXPECT_EQ(clipboard->text(), "before");  // Ctrl+C alone fills the clipboard
    t.view->SetMouseSelectionTarget(QClipboard::Clipboard);
    return QClipboard::Clipboard;
}

// The received text with LF line ends, as a paste on Linux wants it.
QString WithLf(const QString& text) {
    return QString(text).replace("\r\n", "\n");
}

TEST(TerminalViewScroll, AMouseSelectionGoesToThePrimarySelectionWithLfLineEnds) {
    for (const char* settings : {"", kHoldView}) {
        SCOPED_TRACE(settings);
        const bool held = *settings != 0;
        Streaming t(settings);
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QClipboard::Mode mode = MouseTarget(t);
        clipboard->setText("before", mode);

        const qreal cw = QFontMetricsF(t.view->font()).horizontalAdvance(u'M');
        const int lh = QFontMetrics(t.view->font()).lineSpacing();
        auto cell = [&](int col, int row) {
            return QPoint(2 + int(col * cw) + 1, row * lh + lh / 2);
        };
        const int top = t.view->firstVisibleLine();
        const QString exact =
            t.view->lineText(top + 1).mid(5) + "\r\n" + t.view->lineText(top + 2).left(12);
        QWidget* vp = t.view->viewport();
        SendMouse(vp, QEvent::MouseButtonPress, cell(5, 1), Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, cell(9, 2), Qt::LeftButton);
        if (held) {
            t.Arrive(50);  // the view holds still under the pointer
            EXPECT_EQ(t.view->firstVisibleLine(), top);
        }
        SendMouse(vp, QEvent::MouseMove, cell(12, 2), Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, cell(12, 2), Qt::NoButton);
        EXPECT_EQ(t.view->selectedText(), exact);  // the text keeps what was received
        EXPECT_EQ(clipboard->text(mode), WithLf(exact));
        EXPECT_TRUE(t.view->atEnd());  // it was at the end: it follows again

        t.Arrive(1000);
        EXPECT_EQ(t.view->selectedText(), held ? exact : "");
        EXPECT_EQ(clipboard->text(mode), WithLf(exact));  // what was offered stays offered
        t.view->selectAll();  // not a mouse selection: the primary selection keeps the drag's
        EXPECT_EQ(clipboard->text(mode), WithLf(exact));
        QTest::keyClick(t.view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), WithLf(t.app.s.TerminalText));
        EXPECT_FALSE(clipboard->text().contains(u'\r'));
    }
}

TEST(TerminalViewScroll, TheFrontCutShrinksAHeldSelectionToWhatIsLeft) {
    const QString text = "ab\r\nSELECTION\r\ncd\r\n";
    struct Case {
        qsizetype cut;
        const char* left;
    } const cases[] = {{0, "SELECTION"}, {4, "SELECTION"}, {6, "LECTION"},
                       {12, "N"},        {13, ""},         {16, ""}};
    for (const Case& c : cases) {
        TerminalView view;
        view.SetHoldView(true);
        view.resize(300, 200);
        view.ShowText(text, 1000);
        view.SelectRange(4, 13);
        ASSERT_EQ(view.selectedText(), "SELECTION");
        view.ShowText(text + "more\r\n", 1000);
        view.ShowText(text.mid(c.cut) + "more\r\n", 1000 + c.cut);
        EXPECT_EQ(view.selectedText(), QString::fromLatin1(c.left)) << "cut " << c.cut;
    }
}

// The viewport's paints: how many, and the rows they cover.
class PaintLog : public QObject {
public:
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
    void Clear() {
        paints = 0;
        painted = QRegion();
    }
};

struct ShownView {
    TerminalView view;
    PaintLog log;
    QString text;
    int64_t first = 0;
    int n = 0;
    explicit ShownView(bool hold = false) {
        view.SetHoldView(hold);
        view.setFont(QFont("Courier New", 9));
        view.resize(500, 300);
        view.viewport()->installEventFilter(&log);
        view.show();
        Add(100);
        while (log.paints == 0) QApplication::processEvents();
        QApplication::processEvents();
        log.Clear();
    }
    void Add(int lines, qsizetype keep = 1 << 30) {
        for (int i = 0; i < lines; ++i) text += StreamLine(n++);
        if (text.size() > keep) {
            first += text.size() - keep;
            text = text.right(keep);
        }
        view.ShowText(text, first);
    }
    // What the window shows of the viewport, against a fresh paint of all of it.
    ::testing::AssertionResult ShowsWhatAFullPaintShows() {
        QApplication::processEvents();
        auto* store = dynamic_cast<QImage*>(view.backingStore()->paintDevice());
        if (!store) return ::testing::AssertionFailure() << "no image behind the window";
        QWidget* vp = view.viewport();
        const QRect area(vp->mapTo(&view, QPoint(0, 0)), vp->size());
        QImage shown = store->copy(area).convertToFormat(QImage::Format_RGB32);
        QImage fresh = vp->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (view.belowNotice()->isVisible()) {  // drawn over the viewport, not by it
            const QRect notice = view.belowNotice()->geometry().translated(-area.topLeft());
            for (QImage* image : {&shown, &fresh}) QPainter(image).fillRect(notice, Qt::black);
        }
        if (shown == fresh) return ::testing::AssertionSuccess();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return ::testing::AssertionFailure() << "differs first at " << x << "," << y;
        return ::testing::AssertionFailure() << "differs in size";
    }
};

TEST(TerminalViewPaint, NewLinesArePaintedOnceATickAndAloneAtTheEnd) {
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holdview" : "default");
        ShownView s(hold);
        const int lh = QFontMetrics(s.view.font()).lineSpacing();
        s.Add(1);
        s.text += "[SYS] a system message\n";  // twice in one tick
        s.view.ShowText(s.text, s.first);
        QApplication::processEvents();
        EXPECT_EQ(s.log.paints, 1);
        // The line that had the caret and the two new ones; the rest moved up.
        EXPECT_LE(s.log.painted.boundingRect().height(), 3 * lh + s.view.viewport()->height() % lh);
        EXPECT_TRUE(s.ShowsWhatAFullPaintShows());
    }

    ShownView s(true);
    s.view.verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    s.log.Clear();
    s.Add(50);  // held scrolled back: nothing in sight changes
    QApplication::processEvents();
    EXPECT_EQ(s.log.paints, 0);
    EXPECT_TRUE(s.view.belowNotice()->isVisible());
}

// The caret is drawn only while the view has the focus; typing hands the focus
// to the input line, and no caret may stay behind in the view.
TEST(TerminalViewPaint, TheCaretGoesAndComesWithTheFocus) {
    ShownView s;
    QApplication::setActiveWindow(&s.view);
    s.view.setFocus();
    ASSERT_TRUE(s.view.hasFocus());
    EXPECT_TRUE(s.ShowsWhatAFullPaintShows());
    s.view.clearFocus();
    ASSERT_FALSE(s.view.hasFocus());
    EXPECT_TRUE(s.ShowsWhatAFullPaintShows());
    s.view.setFocus();
    EXPECT_TRUE(s.ShowsWhatAFullPaintShows());
}

TEST(TerminalViewPaint, WhatIsShownAfterAnySequenceIsAFullPaint) {
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holdview" : "default");
        ShownView s(hold);
        QRandomGenerator rng(7);
        QScrollBar* bar = s.view.verticalScrollBar();
        for (int step = 0; step < 60; ++step) {
            switch (rng.bounded(5)) {
                case 0:
                    s.Add(int(rng.bounded(4)));
                    break;  // a few lines, or none
                case 1:
                    s.Add(int(rng.bounded(40)));
                    break;  // up to more than a screenful
                case 2:
                    s.Add(int(rng.bounded(20)), 6000);
                    break;  // with a front cut
                case 3:
                    bar->setValue(bar->value() - int(rng.bounded(8)));
                    break;  // the user scrolls
                default:
                    s.text += "partial ";  // a line that grows over several ticks
                    s.view.ShowText(s.text, s.first);
            }
            if (rng.bounded(3) == 0) s.Add(1);  // sometimes a second hand-over in the tick
            ASSERT_TRUE(s.ShowsWhatAFullPaintShows()) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace velko
