// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include "app/terminal_text.h"
#include "support/ink.h"
#include "support/started_window.h"
#include "ui/find_bar.h"
#include "ui/main_window.h"
#include "ui/streaming.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

struct Wrapped {
    TerminalView view;
    int cols = 0;
    Wrapped() {
        QPalette pal = view.palette();  // light text on black, as the window has it
        pal.setColor(QPalette::Base, Qt::black);
        pal.setColor(QPalette::Text, QColor("#FFEE00"));
        view.setPalette(pal);
        view.resize(200, 160);
        view.SetWrap(true);
        view.show();
        cols = view.wrapColumns();
    }
    // Where column 'col' of row 'row' is on the viewport.
    QPoint Cell(int row, int col) const {
        const qreal w = QFontMetricsF(view.font()).horizontalAdvance(u'M');
        const int h = QFontMetrics(view.font()).lineSpacing();
        return QPoint(int(2 + (col + 0.5) * w), row * h + h / 2);
    }
};

TEST(WrappedView, ALongLineGoesOnInTheRowsBelowAndStaysOneLine) {
    Wrapped t;
    ASSERT_GT(t.cols, 4);
    const QString line = QString(2 * t.cols + 3, u'x');
    t.view.ShowText(line + "\r\nshort\r\n", 0);
    EXPECT_EQ(t.view.lineCount(), 3);
    EXPECT_EQ(t.view.rowCount(), 5);  // three rows, "short" and the empty last line
    EXPECT_EQ(t.view.lineText(0), line);
    EXPECT_EQ(t.view.toPlainText(), line + "\nshort\n");
    EXPECT_FALSE(t.view.horizontalScrollBar()->isVisible());
    EXPECT_EQ(t.view.horizontalScrollBar()->maximum(), 0);

    // Painted: the third row holds the line's last three characters, then nothing.
    const QImage image = t.view.viewport()->grab().toImage();
    const int h = QFontMetrics(t.view.font()).lineSpacing();
    const qreal w = QFontMetricsF(t.view.font()).horizontalAdvance(u'M');
    const QColor text = t.view.palette().color(QPalette::Text);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(InkIs(image, QRect(2, row * h, int(3 * w), h), text)) << "row " << row;
    EXPECT_FALSE(InkIs(image, QRect(int(2 + 4 * w), 2 * h, int((t.cols - 4) * w), h), text));
    EXPECT_TRUE(InkIs(image, QRect(2, 3 * h, int(5 * w), h), text));  // "short"
}

TEST(WrappedView, ClicksKeysAndCopiesWorkOnTheUnwrappedLine) {
    Wrapped t;
    QString line;
    for (int i = 0; i < 2 * t.cols + 5; ++i) line += QChar(u'a' + i % 26);
    t.view.ShowText(line + "\r\nend", 0);

    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.Cell(1, 3));
    EXPECT_EQ(t.view.caret(), t.cols + 3);  // the row below goes on with the same line
    t.view.PassKey(Qt::Key_Down);
    EXPECT_EQ(t.view.caret(), 2 * t.cols + 3);
    t.view.PassKey(Qt::Key_Up);
    t.view.PassKey(Qt::Key_Up);
    EXPECT_EQ(t.view.caret(), 3);
    t.view.PassKey(Qt::Key_End, Qt::ShiftModifier);  // to the line's end, not the row's
    EXPECT_EQ(t.view.selectedText(), line.mid(3));

    // A drag from the first row to the last copies the line without breaks.
    QTest::mousePress(t.view.viewport(), Qt::LeftButton, {}, t.Cell(0, 0));
    QTest::mouseMove(t.view.viewport(), t.Cell(3, 2));
    QTest::mouseRelease(t.view.viewport(), Qt::LeftButton, {}, t.Cell(3, 2));
    t.view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line + "\nen");
}

TEST(WrappedView, ANarrowerViewWrapsAgainAndKeepsTheTextAtTheTop) {
    Wrapped t;
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QString("line %1 ").arg(i) + QString(t.cols, u'-') + "\r\n";
    t.view.ShowText(text, 0);
    const int rows = t.view.rowCount();
    EXPECT_EQ(rows, 2 * 60 + 1);
    t.view.verticalScrollBar()->setValue(40);  // line 20 at the top
    ASSERT_EQ(t.view.firstVisibleLine(), 20);
    t.view.resize(120, 160);
    ASSERT_LT(t.view.wrapColumns(), t.cols);
    EXPECT_GT(t.view.rowCount(), rows);
    EXPECT_EQ(t.view.firstVisibleLine(), 20);
    t.view.SetWrap(false);
    EXPECT_EQ(t.view.rowCount(), t.view.lineCount());
    EXPECT_EQ(t.view.firstVisibleLine(), 20);
    EXPECT_GT(t.view.horizontalScrollBar()->maximum(), 0);
}

// Whatever appends and front cuts came, the wrapped view has the rows and the
// scroll range of a view given the kept text afresh, and follows its end.
TEST(WrappedView, IncrementalRefreshEqualsFullRefresh) {
    Wrapped t;
    QRandomGenerator rng(3);
    const char alphabet[] = "abcdefghij\r\n";
    QString text;
    int64_t first = 0;
    for (int step = 0; step < 300; ++step) {
        for (int i = int(rng.bounded(3 * t.cols)); i > 0; --i)
            text += QChar(alphabet[rng.bounded(12)]);
        if (text.size() > 600) {
            const qsizetype cut = text.size() - 400;
            text.remove(0, cut);
            first += cut;
        }
        t.view.ShowText(text, first);
        TerminalView fresh;
        fresh.resize(200, 160);
        fresh.SetWrap(true);
        fresh.show();
        fresh.ShowText(text, first);
        ASSERT_EQ(t.view.rowCount(), fresh.rowCount()) << "step " << step;
        ASSERT_EQ(t.view.verticalScrollBar()->maximum(), fresh.verticalScrollBar()->maximum())
            << "step " << step;
        ASSERT_TRUE(t.view.atEnd()) << "step " << step;
        ASSERT_EQ(t.view.verticalScrollBar()->value(), t.view.verticalScrollBar()->maximum());
    }
}

// The key through the window: received long lines wrap, the find bar finds a
// text across a wrap and Ctrl+C copies the lines as they came.
TEST(WrappedView, TheKeyWrapsTheWindowsTerminal) {
    StartedWindow t([](StartedWindow&) {
        QFile f("velko.tpx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("wrap = 1\r\n");
    });
    MainWindow& w = t.window;
    const int cols = w.terminal->wrapColumns();
    ASSERT_GT(cols, 10);
    const QString line = QString(cols - 3, u'.') + "NEEDLE" + QString(cols, u'.');
    ReplaceTerminalText(t.app, line + "\r\nnext\r\n");
    EXPECT_EQ(w.terminal->lineCount(), 3);
    EXPECT_EQ(w.terminal->rowCount(), 3 + 2);
    EXPECT_FALSE(w.terminal->horizontalScrollBar()->isVisible());

    w.input->setFocus();
    QTest::keyClick(w.input, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w.find_bar->edit, "NEEDLE");
    QTest::keyClick(w.find_bar->edit, Qt::Key_Return);
    EXPECT_EQ(w.terminal->selectionStart(), cols - 3);
    EXPECT_EQ(w.terminal->selectedText(), "NEEDLE");
    QTest::keyClick(w.find_bar->edit, Qt::Key_Escape);

    w.terminal->setFocus();
    w.terminal->selectAll();
    QTest::keyClick(w.terminal, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line + "\nnext\n");
}

// Held back with the holdview key, wrapped rows stay where they are while
// lines (some of them wrapping) arrive and the cut takes the text in sight
// from the terminal text.
TEST(WrappedView, HeldBackTheRowsInSightStayThroughTheCut) {
    Streaming t("holdview = 1\r\nwrap = 1\r\n");
    ASSERT_GT(t.view->wrapColumns(), 0);
    ASSERT_GT(t.view->rowCount(), t.view->lineCount());  // every seventh line wraps
    QTest::keyClick(t.view, Qt::Key_PageUp);
    t.view->verticalScrollBar()->setValue(t.view->verticalScrollBar()->value() - 3);
    QApplication::processEvents();
    const int h = QFontMetrics(t.view->font()).lineSpacing();
    const QRect top(0, 0, t.view->viewport()->width(), 6 * h);
    const QImage before = t.view->viewport()->grab(top).toImage();
    ASSERT_TRUE(InkIs(before, before.rect(), QColor("#FFEE00")));  // text in sight
    const int64_t first_before = t.app.terminal_appended - t.app.s.TerminalText.size();
    for (int tick = 0; tick < 300; ++tick) t.Arrive(15, 15);
    ASSERT_GT(t.app.terminal_appended - t.app.s.TerminalText.size() - first_before, 200000);
    EXPECT_EQ(t.view->viewport()->grab(top).toImage(), before);
    EXPECT_FALSE(t.view->atEnd());
    EXPECT_EQ(t.view->newLinesBelow(), 300 * 15);
}

TEST(WrappedView, WithoutTheKeyLongLinesScrollSideways) {
    StartedWindow t;
    MainWindow& w = t.window;
    EXPECT_EQ(w.terminal->wrapColumns(), 0);
    ReplaceTerminalText(t.app, QString(1000, u'x') + "\r\n");
    EXPECT_EQ(w.terminal->rowCount(), w.terminal->lineCount());
    EXPECT_GT(w.terminal->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace velko
