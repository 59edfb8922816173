// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "app/terminal_text.h"
#include "support/started_window.h"
#include "terminal/receive.h"
#include "ui/main_window.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

// Line n of a stream, CR LF ended; every seventh is longer than the view is wide.
QString StreamLine(int n) {
    QString line = QString("line %1 of the stream ").arg(n, 6, 10, QChar('0'));
    return line.leftJustified(n % 7 == 0 ? 200 : 58, QChar('.')) + "\r\n";
}

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

QPoint ThumbCentre(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    return bar->style()
        ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar)
        .center();
}

// The real window, its view holding 300 lines of a stream and the focus.
struct Streaming : StartedWindow {
    MainWindow* w = &window;
    TerminalView* view = window.terminal;
    int lines = 0;
    Streaming() {
        ReplaceTerminalText(app, QString());
        Arrive(300);
        view->setFocus();
    }
    // 'n' more lines through the receive path's one way in, ten a tick.
    void Arrive(int n) {
        for (int done = 0; done < n; done += 10) {
            QString chunk;
            for (int i = 0; i < 10 && done + i < n; ++i) chunk += StreamLine(lines++);
            AppendTerminal(app, chunk);
            QApplication::processEvents();
        }
    }
    QString TopLine() const { return view->lineText(view->firstVisibleLine()); }
};

TEST(TerminalViewScroll, ScrolledBackItStaysWhileLinesArriveAndAtTheEndItFollows) {
    struct Case {
        const char* how;
        std::function<void(Streaming&)> scroll_back;
    } const cases[] = {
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
        {"Ctrl+Home",
         [](Streaming& t) { QTest::keyClick(t.view, Qt::Key_Home, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        Streaming t;
        ASSERT_TRUE(t.view->atEnd()) << c.how;
        c.scroll_back(t);
        ASSERT_FALSE(t.view->atEnd()) << c.how;
        t.view->horizontalScrollBar()->setValue(7);
        const QString top = t.TopLine();
        t.Arrive(1000);
        EXPECT_EQ(t.TopLine(), top) << c.how;
        EXPECT_FALSE(t.view->atEnd()) << c.how;
        EXPECT_EQ(t.view->horizontalScrollBar()->value(), 7) << c.how;
        EXPECT_GT(t.view->verticalScrollBar()->maximum(), 1000)
            << c.how;  // the bar shows what came
        QScrollBar* bar = t.view->verticalScrollBar();
        if (bar->isSliderDown()) SendMouse(bar, QEvent::MouseButtonRelease, QPoint(), Qt::NoButton);

        QTest::keyClick(t.view, Qt::Key_End, Qt::ControlModifier);  // back to the end
        t.Arrive(20);
        EXPECT_TRUE(t.view->atEnd()) << c.how;
        EXPECT_EQ(t.view->lineText(t.view->lineCount() - 2), StreamLine(t.lines - 1).chopped(2))
            << c.how;
    }
}

TEST(TerminalViewScroll, TheFrontCutKeepsTheFirstVisibleLineWhileItExists) {
    Streaming t;
    t.Arrive(2400);  // about 150,000 characters: the next 50,000 bring a cut
    QScrollBar* bar = t.view->verticalScrollBar();
    bar->setValue(bar->maximum() - 100);
    const QString near_end = t.TopLine();
    const int64_t cut_before = t.app.terminal_appended - t.app.s.TerminalText.size();
    t.Arrive(900);
    ASSERT_GT(t.app.terminal_appended - t.app.s.TerminalText.size(), cut_before);
    EXPECT_EQ(t.TopLine(), near_end);
    EXPECT_FALSE(t.view->atEnd());

    bar->setValue(0);  // the first lines, next in line to be cut
    const QString second = t.view->lineText(1);
    t.Arrive(900);
    EXPECT_EQ(t.view->firstVisibleLine(), 0);  // they are gone: the new first lines show
    EXPECT_NE(t.view->lineText(1), second);
    const QString shown = ViewForm(t.app.s.TerminalText, false);
    EXPECT_EQ(t.TopLine(), shown.section(u'\n', 0, 0));
    EXPECT_EQ(t.view->lineText(1), shown.section(u'\n', 1, 1));
}

TEST(TerminalViewScroll, AMouseSelectionStaysAndGoesToThePrimarySelection) {
    Streaming t;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has no primary selection (the offscreen one used for
    // tests), the same path is tried with the clipboard.
    const bool primary = clipboard->supportsSelection();
    const QClipboard::Mode mode = primary ? QClipboard::Selection : QClipboard::Clipboard;
    clipboard->setText("before", mode);
    if (!primary) {
        QWidget* vp = t.view->viewport();
        SendMouse(vp, QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, QPoint(90, 20), Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, QPoint(90, 20), Qt::NoButton);
        ASSERT_FALSE(t.view->selectedText().isEmpty());
        EXPECT_EQ(clipboard->text(mode), "before");  // Ctrl+C alone fills the clipboard
        t.view->SetMouseSelectionTarget(QClipboard::Clipboard);
    }

    const qreal cw = QFontMetricsF(t.view->font()).horizontalAdvance(u'M');
    const int lh = QFontMetrics(t.view->font()).lineSpacing();
    auto cell = [&](int col, int row) { return QPoint(2 + int(col * cw) + 1, row * lh + lh / 2); };
    const int top = t.view->firstVisibleLine();
    const QString expected =
        t.view->lineText(top + 1).mid(5) + "\r\n" + t.view->lineText(top + 2).left(12);
    QWidget* vp = t.view->viewport();
    SendMouse(vp, QEvent::MouseButtonPress, cell(5, 1), Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, cell(9, 2), Qt::LeftButton);
    t.Arrive(50);  // the view holds still under the pointer
    EXPECT_EQ(t.view->firstVisibleLine(), top);
    SendMouse(vp, QEvent::MouseMove, cell(12, 2), Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, cell(12, 2), Qt::NoButton);
    EXPECT_EQ(t.view->selectedText(), expected);
    EXPECT_EQ(clipboard->text(mode), expected);
    EXPECT_TRUE(t.view->atEnd());  // it was at the end: it follows again

    t.Arrive(1000);
    EXPECT_EQ(t.view->selectedText(), expected);
    t.view->selectAll();  // not a mouse selection: the primary selection keeps the drag's
    EXPECT_EQ(clipboard->text(mode), expected);
    QTest::keyClick(t.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), t.app.s.TerminalText);
}

TEST(TerminalViewScroll, TheFrontCutShrinksASelectionToWhatIsLeft) {
    const QString text = "ab\r\nSELECTION\r\ncd\r\n";
    struct Case {
        qsizetype cut;
        const char* left;
    } const cases[] = {{0, "SELECTION"}, {4, "SELECTION"}, {6, "LECTION"},
                       {12, "N"},        {13, ""},         {16, ""}};
    for (const Case& c : cases) {
        TerminalView view;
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
    ShownView() {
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
        const QImage shown = store->copy(area).convertToFormat(QImage::Format_RGB32);
        const QImage fresh = vp->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown == fresh) return ::testing::AssertionSuccess();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return ::testing::AssertionFailure() << "differs first at " << x << "," << y;
        return ::testing::AssertionFailure() << "differs in size";
    }
};

TEST(TerminalViewPaint, NewLinesArePaintedOnceATickAndAloneAtTheEnd) {
    ShownView s;
    const int lh = QFontMetrics(s.view.font()).lineSpacing();
    s.Add(1);
    s.text += "[SYS] a system message\n";  // twice in one tick
    s.view.ShowText(s.text, s.first);
    QApplication::processEvents();
    EXPECT_EQ(s.log.paints, 1);
    // The line that had the caret and the two new ones; the rest moved up.
    EXPECT_LE(s.log.painted.boundingRect().height(), 3 * lh + s.view.viewport()->height() % lh);
    EXPECT_TRUE(s.ShowsWhatAFullPaintShows());

    s.view.verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    s.log.Clear();
    s.Add(50);  // scrolled back: nothing in sight changes
    QApplication::processEvents();
    EXPECT_EQ(s.log.paints, 0);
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
    ShownView s;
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

}  // namespace
}  // namespace velko
