// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "app/messages.h"
#include "session/timer_work.h"
#include "support/ink.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// A received line, a sent line's echo, a system message and another received
// line, through the started window, with and without the textcolours extra:
// the line each lands on is painted in its kind's colour, or all as received.
TEST(TextColours, EachKindIsPaintedInItsColourOnlyWithTheExtra) {
    const QColor received("#FFEE00"), echo(kEchoColour), system(kSystemColour);
    struct Case {
        const char* settings;
        QColor lines[4];
    };
    const Case cases[] = {
        {"", {received, received, received, received}},
        {"textcolours = 1\r\n", {received, echo, system, received}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        StartedWindow t([&c](StartedWindow&) {
            QFile f("velko.tpx");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.settings);
        });
        MainWindow& w = t.window;
        t.OpenPort();
        DispatchControlEvent(w, kClearButton);
        t.port.feed("rx line\r\n");
        DispatchTimer(t.app, Timer::poll);
        w.input->setText("AT+GMR");
        QTest::keyClick(w.input, Qt::Key_Return);
        SystemMessage(t.app, "note");
        t.port.feed("more\r\n");
        DispatchTimer(t.app, Timer::poll);
        ASSERT_EQ(w.terminal->toPlainText(), "rx line\nAT+GMR\n[SYS] note\nmore\n");

        const QImage image = w.terminal->viewport()->grab().toImage();
        const int line_h = QFontMetrics(w.terminal->font()).lineSpacing();
        for (int line = 0; line < 4; ++line) {
            const QRect row(0, line * line_h, image.width(), line_h);
            EXPECT_TRUE(InkIs(image, row, c.lines[line])) << "line " << line;
            if (c.lines[line] != received) {  // and told apart from the received yellow
                EXPECT_FALSE(InkIs(image, row, received)) << "line " << line;
            }
        }
    }
}

}  // namespace
}  // namespace velko
