// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include "session/timer_work.h"
#include "support/ink.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

struct AnsiWindow : StartedWindow {
    explicit AnsiWindow(const char* settings = "ansi = 1\r\n")
        : StartedWindow([settings](StartedWindow&) {
              QFile f("velko.tpx");
              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              f.write(settings);
          }) {
        OpenPort();
        DispatchControlEvent(window, kClearButton);
    }
    void Receive(const char* bytes) {
        port.feed(bytes);
        DispatchTimer(app, Timer::poll);
    }
    // Columns [from, to) of row 'row' of the painted view.
    QRect Cells(int row, int from, int to) const {
        const qreal w = QFontMetricsF(window.terminal->font()).horizontalAdvance(u'M');
        const int h = QFontMetrics(window.terminal->font()).lineSpacing();
        return QRect(int(2 + from * w), row * h, int((to - from) * w), h);
    }
};

TEST(AnsiView, TheBoardsColoursPaintTheTextThatFollows) {
    AnsiWindow t;
    t.Receive(
        "\x1b[31mred\x1b[0m plain\r\n"
        "\x1b[1;38;5;46mgreen\x1b[0m\r\n"
        "\x1b[38;2;80;160;255;48;2;200;0;0mblue on red\x1b[0m\r\n"
        "\x1b[K\x1b[1Adone\r\n");
    ASSERT_EQ(t.window.terminal->toPlainText(), "red plain\ngreen\nblue on red\ndone\n");
    const QImage image = t.window.terminal->viewport()->grab().toImage();
    const QColor received("#FFEE00");
    EXPECT_TRUE(InkIs(image, t.Cells(0, 0, 3), QColor(208, 48, 48)));
    EXPECT_TRUE(InkIs(image, t.Cells(0, 4, 9), received));
    EXPECT_TRUE(InkIs(image, t.Cells(1, 0, 5), QColor(0, 255, 0)));
    // The background fills the cells, the space between the words too; the blue
    // is the text's, on the red.
    EXPECT_EQ(image.pixelColor(t.Cells(2, 4, 5).center()), QColor(200, 0, 0));
    EXPECT_TRUE(InkIs(image, t.Cells(2, 0, 4), QColor(80, 160, 255)));
    EXPECT_EQ(image.pixelColor(t.Cells(2, 12, 13).center()), QColor(Qt::black));
    EXPECT_TRUE(InkIs(image, t.Cells(3, 0, 4), received));
}

// Bold text is drawn in the bold face: the same letters take more ink.
TEST(AnsiView, BoldIsPaintedBolder) {
    AnsiWindow t;
    t.Receive("\x1b[1mHELLO bold\x1b[22m\r\nHELLO bold\r\n");
    const QImage image = t.window.terminal->viewport()->grab().toImage();
    auto ink = [&](QRect area) {
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                lit += qGray(image.pixel(x, y)) > 96 ? 1 : 0;
        return lit;
    };
    const int bold = ink(t.Cells(0, 0, 10)), regular = ink(t.Cells(1, 0, 10));
    EXPECT_GT(regular, 0);
    EXPECT_GT(bold, regular + regular / 8) << bold << " against " << regular;
}

TEST(AnsiView, TheExportAndTheClipboardHoldTheTextWithoutSequences) {
    AnsiWindow t;
    t.Receive("\x1b[32mok\x1b[0m\r\n\x1b[1;31mfail\x1b[0m\r\n");
    t.ask.file_answers << t.dir.filePath("out.txt");
    DispatchMenuEvent(t.window, kExport);
    QFile out("out.txt");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "ok\nfail\n");

    t.window.terminal->setFocus();
    t.window.terminal->selectAll();
    DispatchMenuEvent(t.window, kCopy);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("ok\nfail\n"));
    EXPECT_TRUE(t.app.s.RxText.startsWith("[1B][32mok[1B][0m\r\n"));
}

TEST(AnsiView, EraseScreenEmptiesTheViewAndNextDataDoNotBringItBack) {
    AnsiWindow t;
    t.Receive("before\r\n");
    t.Receive("\x1b[2J\x1b[Hafter");
    EXPECT_EQ(t.window.terminal->toPlainText(), "after");
    t.Receive("\r\nmore\r\n");
    EXPECT_EQ(t.window.terminal->toPlainText(), "after\nmore\n");
    EXPECT_EQ(t.app.s.RxText, "before\r\n[1B][2J[1B][Hafter\r\nmore\r\n");
}

TEST(AnsiView, WithoutTheKeyTheSequencesShowAsBytesInOneColour) {
    AnsiWindow t("");
    t.Receive("\x1b[31mred\r\n");
    EXPECT_EQ(t.window.terminal->toPlainText(), "[1B][31mred\n");
    const QImage image = t.window.terminal->viewport()->grab().toImage();
    EXPECT_TRUE(InkIs(image, t.Cells(0, 0, 12), QColor("#FFEE00")));
}

}  // namespace
}  // namespace velko
