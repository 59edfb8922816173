// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QWheelEvent>

#include "session/timer_work.h"
#include "support/started_window.h"
#include "terminal/hex_dump.h"
#include "terminal/hex_views.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"

namespace velko {
namespace {

// Drives the hex canvas of a started window with dispatch calls and synthetic Qt events, then
// checks the scroll position, line selection, mode flags and clipboard. Shown fixes the canvas
// height, which sets how many 16-pixel rows are whole, and Ramp gives data of a known length, 16
// characters to a line. The expected top lines follow from these two: the highest is the line
// count less the whole rows, or 0 when there is no data. Bytes fed to the port are taken in by
// dispatching the poll timer.
QString Ramp(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(i & 0xFF);
    return s;
}

// A started window whose canvas is 100 pixels high: 6 whole rows and a part.
struct Shown : StartedWindow {
    // The window needs 98 pixels beyond the canvas: 46 above it and 52 below. The base gets the
    // height through its callback, so the window already starts with it.
    explicit Shown(int canvas_height = 100)
        : StartedWindow([canvas_height](StartedWindow& w) { w.app.s.win_h = canvas_height + 98; }) {
    }
    HexCanvas* canvas() { return window.canvas; }
    // x is fixed because whole lines are selected. y may lie outside the canvas, as in a drag past
    // its edge. sendEvent returns after the event is handled, so a test can check the state at
    // once.
    void Mouse(QEvent::Type type, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A release reports no button as still down; a press or a move reports the left one, even
        // a move sent after the release.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(100, y), canvas()->mapToGlobal(QPointF(100, y)), Qt::LeftButton,
                      held, mods);
        QApplication::sendEvent(canvas(), &e);
    }
    void Wheel(int angle) {
        QWheelEvent e(QPointF(10, 10), canvas()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
    }
    bool CanvasShown() const {
        return window.canvas->isVisible() && window.scroll->isVisible() &&
               !window.terminal->isVisible();
    }
};

TEST(HexViews, ScrollActionsMoveTheTopLineWithinTheData) {
    Shown t;
    ASSERT_EQ(t.canvas()->height(), 100);
    t.app.s.TrafficText = Ramp(160);  // 10 lines: the top line is at most 4
    DispatchControlEvent(t.window, kHexAsciiButton);
    ASSERT_TRUE(t.CanvasShown());
    EXPECT_EQ(t.app.s.traffic_top, 4);  // opened at its end
    EXPECT_EQ(t.app.s.traffic_lines, 10);
    EXPECT_EQ(t.window.scroll->minimum(), 0);
    EXPECT_EQ(t.window.scroll->maximum(), 4);
    EXPECT_EQ(t.window.scroll->pageStep(), 6);

    // One action and the top line expected after it. The steps run in order on one window, so each
    // starts from the top line the step before left.
    struct Step {
        const char* action;
        std::function<void()> act;
        int64_t top;
    };
    // With 6 whole rows of 10 lines the range is 0 to 4, and a notch is 3 lines. From 3 a further
    // notch would give 6 and stops at 4; Page Up from 4 would give -2 and stops at 0. Two halves
    // of 60 add up to one notch, so the remainder has to be kept between events.
    const Step steps[] = {
        {"Home", [&] { DispatchMenuEvent(t.window, kHomeKey); }, 0},
        {"wheel towards the user", [&] { t.Wheel(-120); }, 3},
        {"wheel away from the user", [&] { t.Wheel(120); }, 0},
        {"half a notch is kept", [&] { t.Wheel(-60); }, 0},
        {"the other half completes it", [&] { t.Wheel(-60); }, 3},
        {"wheel towards the user at the last page", [&] { t.Wheel(-120); }, 4},
        {"Page Down at the last page", [&] { DispatchMenuEvent(t.window, kPageDownKey); }, 4},
        {"Page Up", [&] { DispatchMenuEvent(t.window, kPageUpKey); }, 0},
        {"Page Down", [&] { DispatchMenuEvent(t.window, kPageDownKey); }, 4},
        {"scroll bar",
         [&] {
             t.window.scroll->setValue(2);
             DispatchControlEvent(t.window, kHexScrollBar);
         },
         2},
        {"End", [&] { DispatchMenuEvent(t.window, kEndKey); }, 4},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(t.app.s.traffic_top, s.top) << s.action;
        EXPECT_EQ(t.window.scroll->value(), s.top) << s.action;
    }
}

TEST(HexViews, AResizeRedrawsTheShownViewWithinItsData) {
    Shown t;
    t.app.s.RxText = Ramp(16 * 40);
    DispatchControlEvent(t.window, kHexViewButton);
    EXPECT_EQ(t.app.s.hexview_top, 34);
    t.window.resize(t.window.width(), 98 + 16 * 30);  // 30 rows: the top line must come up
    QApplication::processEvents();
    ASSERT_EQ(t.canvas()->height(), 16 * 30);
    // Staying at 34 would leave only 6 of the 30 rows filled, so the top line drops to 40 - 30 =
    // 10.
    EXPECT_EQ(t.app.s.hexview_top, 10);
    EXPECT_EQ(t.window.scroll->maximum(), 10);
    EXPECT_EQ(t.window.scroll->pageStep(), 30);
}

TEST(HexViews, MouseSelectsWholeLinesAndCopyTakesThem) {
    Shown t;
    t.app.s.TrafficText = Ramp(16 * 20);
    DispatchControlEvent(t.window, kHexAsciiButton);
    DispatchMenuEvent(t.window, kHomeKey);
    DispatchMenuEvent(t.window, kPageDownKey);  // top line 6
    ASSERT_EQ(t.app.s.traffic_top, 6);

    t.Mouse(QEvent::MouseButtonPress, 5 * 16 + 3);  // line 11
    EXPECT_EQ(t.app.s.sel_start, 11);
    EXPECT_TRUE(t.app.s.sel_dragging);
    t.Mouse(QEvent::MouseMove, 2 * 16 + 15);
    t.Mouse(QEvent::MouseButtonRelease, 2 * 16 + 15);
    EXPECT_EQ(t.app.s.sel_start, 11);
    EXPECT_EQ(t.app.s.sel_end, 8);
    EXPECT_FALSE(t.app.s.sel_dragging);
    // Mouse() reports the left button as held for this move too, so it is the drag state ended by
    // the release that keeps sel_end at 8.
    t.Mouse(QEvent::MouseMove, 0);  // the button is up: no more change
    EXPECT_EQ(t.app.s.sel_end, 8);

    t.canvas()->setFocus();
    ASSERT_TRUE(t.canvas()->hasFocus());
    DispatchMenuEvent(t.window, kCopy);
    // The dump is asked for from the smaller line to the larger, 8 to 11, although the drag went
    // the other way. Its CR LF line ends come back from the clipboard as LF.
    EXPECT_EQ(QApplication::clipboard()->text(),
              HexDumpText(t.app.s.TrafficText, 8, 11, 0).replace("\r\n", "\n"));

    t.Mouse(QEvent::MouseButtonPress, 16 * 4, Qt::ShiftModifier);  // extends from line 11
    t.Mouse(QEvent::MouseButtonRelease, 16 * 4, Qt::ShiftModifier);
    EXPECT_EQ(t.app.s.sel_start, 11);
    EXPECT_EQ(t.app.s.sel_end, 10);

    t.Mouse(QEvent::MouseButtonPress, 16 * 1);  // a plain click starts again on one line
    t.Mouse(QEvent::MouseButtonRelease, 16 * 1);
    EXPECT_EQ(t.app.s.sel_start, 7);
    EXPECT_EQ(t.app.s.sel_end, 7);

    t.Mouse(QEvent::MouseButtonPress, 16 * 1);
    t.Mouse(QEvent::MouseMove, -200);  // dragged above the canvas: clamped to line 0
    EXPECT_EQ(t.app.s.sel_end, 0);
    t.Mouse(QEvent::MouseButtonRelease, -200);

    DispatchMenuEvent(t.window, kSelectAll);
    EXPECT_EQ(t.app.s.sel_start, 0);
    EXPECT_EQ(t.app.s.sel_end, 19);
}

TEST(HexViews, EmptyViewSelectsAndCopiesNothing) {
    Shown t;
    DispatchControlEvent(t.window, kHexAsciiButton);
    t.canvas()->setFocus();
    QApplication::clipboard()->setText("before");
    DispatchMenuEvent(t.window, kSelectAll);
    // -1 means no selection; selecting all of no lines must leave it so, not give a range of 0 to
    // -1.
    EXPECT_EQ(t.app.s.sel_start, -1);
    DispatchMenuEvent(t.window, kCopy);
    t.Mouse(QEvent::MouseButtonPress, 20);  // a line without data
    t.Mouse(QEvent::MouseButtonRelease, 20);
    DispatchMenuEvent(t.window, kPopupCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(HexViews, EscapeLeavesHexViewAndShowHexButNotTraffic) {
    Shown t;
    DispatchControlEvent(t.window, kHexAsciiButton);
    DispatchMenuEvent(t.window, kEscapeKey);  // only HEX/ASCII: nothing changes
    EXPECT_TRUE(t.app.s.hexascii_mode);
    EXPECT_TRUE(t.CanvasShown());

    DispatchControlEvent(t.window, kHexViewButton);
    EXPECT_TRUE(t.app.s.hexview_mode);
    EXPECT_TRUE(t.window.windowTitle().contains("[HEX-VIEW]"));
    // A selection set by hand in line numbers of the HEX View data; kept after Escape, it would
    // mark lines of the traffic view that nobody chose.
    t.app.s.sel_start = t.app.s.sel_end = 1;
    DispatchMenuEvent(t.window, kEscapeKey);
    EXPECT_FALSE(t.app.s.hexview_mode);
    EXPECT_TRUE(t.app.s.hexascii_mode);
    EXPECT_EQ(t.app.s.sel_start, -1);
    EXPECT_TRUE(t.CanvasShown());  // the traffic view is back
    EXPECT_FALSE(t.window.windowTitle().contains("[HEX-VIEW]"));

    // The second press switches HEX/ASCII off, so HEX View is now opened from the terminal and
    // Escape has to lead back there.
    DispatchControlEvent(t.window, kHexAsciiButton);
    EXPECT_EQ(t.window.Button(kHexAsciiButton)->text(), "Log: ASCII");
    EXPECT_TRUE(t.window.terminal->isVisible());
    DispatchControlEvent(t.window, kHexViewButton);
    DispatchMenuEvent(t.window, kEscapeKey);
    EXPECT_TRUE(t.window.terminal->isVisible());
    EXPECT_FALSE(t.window.canvas->isVisible());
}

TEST(HexViews, ModesSwitchEachOtherOffWithTheirMessages) {
    Shown t;
    t.app.s.showhex_mode = true;
    t.app.s.FlashViewText = "x";
    DispatchControlEvent(t.window, kHexViewButton);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] HEX-View: Show-HEX wurde geschlossen.\n[SYS] HEX View ON\n"));
    EXPECT_FALSE(t.app.s.showhex_mode);
    EXPECT_TRUE(t.window.input->hasFocus());

    const QString before = t.app.s.TerminalText;
    DispatchControlEvent(t.window, kHexAsciiButton);  // switches HEX View off without a word
    EXPECT_FALSE(t.app.s.hexview_mode);
    EXPECT_TRUE(t.app.s.hexascii_mode);
    EXPECT_EQ(t.app.s.TerminalText, before);
    EXPECT_EQ(t.window.Button(kHexAsciiButton)->text(), "Log: HEX");

    // On and off again. HEX View does not clear hexascii_mode, so the canvas stays for the traffic
    // view.
    DispatchControlEvent(t.window, kHexViewButton);
    DispatchControlEvent(t.window, kHexViewButton);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] HEX View ON\n[SYS] HEX View OFF\n"));
    EXPECT_TRUE(t.CanvasShown());  // HEX/ASCII is still on
}

TEST(HexViews, ClearEmptiesEveryTextAndReturnsToTheTerminal) {
    Shown t;
    t.OpenPort();
    t.port.feed(std::string(300, 'a'));
    DispatchTimer(t.app, Timer::poll);
    t.app.s.tx_count = 7;
    DispatchControlEvent(t.window, kHexViewButton);
    DispatchControlEvent(t.window, kClearButton);
    // A reference, not a copy: the checks at the end of the test read the state after the second
    // clear.
    const AppState& s = t.app.s;
    EXPECT_TRUE(s.RxText.isEmpty());
    EXPECT_TRUE(s.RxBacklog.isEmpty());
    EXPECT_EQ(s.rx_backlog_bytes, 0);
    EXPECT_EQ(s.rx_count, 0);
    EXPECT_EQ(s.tx_count, 0);
    EXPECT_TRUE(s.TerminalText.isEmpty());
    EXPECT_TRUE(s.TrafficText.isEmpty());
    EXPECT_FALSE(s.hexview_mode);
    EXPECT_EQ(s.hexview_lines, 0);
    EXPECT_TRUE(t.window.terminal->isVisible());
    EXPECT_TRUE(t.window.terminal->shown().isEmpty());
    EXPECT_TRUE(t.window.input->hasFocus());

    t.app.s.TrafficText = Ramp(500);
    DispatchControlEvent(t.window, kHexAsciiButton);
    DispatchMenuEvent(t.window, kPopupClear);  // in HEX/ASCII mode: the empty traffic view stays
    EXPECT_TRUE(t.CanvasShown());
    EXPECT_EQ(s.traffic_top, 0);
    EXPECT_EQ(s.traffic_lines, 0);
    EXPECT_EQ(t.window.scroll->maximum(), 0);
}

TEST(HexViews, LeavingHexViewShowsWhatArrivedMeanwhile) {
    Shown t;
    t.OpenPort();
    DispatchControlEvent(t.window, kHexViewButton);
    for (const char* line : {"count 1\r\n", "count 2\r\n", "count 3\r\n"}) {
        t.port.feed(line);
        DispatchTimer(t.app, Timer::poll);
    }
    DispatchControlEvent(t.window, kHexViewButton);
    QApplication::processEvents();
    EXPECT_TRUE(t.window.terminal->isVisible());
    EXPECT_EQ(t.window.terminal->shown(), t.app.s.TerminalText);
    EXPECT_TRUE(t.window.terminal->toPlainText().endsWith(
        "[SYS] HEX View ON\ncount 1\ncount 2\ncount 3\n[SYS] HEX View OFF\n"));
}

TEST(HexViews, ShownViewFollowsTheEndOfNewData) {
    Shown t;
    t.OpenPort();
    DispatchControlEvent(t.window, kHexViewButton);
    const QString terminal = t.app.s.TerminalText;
    t.port.feed(std::string(16 * 50 + 1, 'x'));
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.hexview_lines, 51);
    EXPECT_EQ(t.app.s.hexview_top, 51 - 6);
    EXPECT_EQ(t.app.s.TerminalText, terminal + QString(16 * 50 + 1, 'x'));
    EXPECT_EQ(t.app.s.TrafficText, QString(16 * 50 + 1, 'x'));
    DispatchMenuEvent(t.window, kHomeKey);
    t.port.feed(std::string("\x1b"));  // shown as [1B]: four more characters
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.hexview_lines, 51);
    EXPECT_EQ(t.app.s.hexview_top, 45);  // the scrolled position is given up

    DispatchControlEvent(t.window, kHexViewButton);
    DispatchControlEvent(t.window, kHexAsciiButton);
    AppendTraffic(t.app, Ramp(16 * 10));
    EXPECT_EQ(t.app.s.traffic_top, 55);  // 802 bytes from the port and 160: 61 lines, 6 in sight
    DispatchControlEvent(t.window, kHexViewButton);  // traffic hidden behind HEX View: no follow
    DispatchMenuEvent(t.window, kEscapeKey);
    // Home puts the traffic view at 0, so a follow behind HEX View would show: 71 lines would move
    // the top line to 65.
    DispatchMenuEvent(t.window, kHomeKey);
    DispatchControlEvent(t.window, kHexViewButton);
    AppendTraffic(t.app, Ramp(16 * 10));
    EXPECT_EQ(t.app.s.traffic_top, 0);
}

}  // namespace
}  // namespace velko
