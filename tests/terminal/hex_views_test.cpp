#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/dispatch.h"
#include "app/startup.h"
#include "support/test_app.h"
#include "terminal/hex_dump.h"
#include "terminal/hex_views.h"
#include "terminal/traffic.h"
#include "ui/controls.h"
#include "ui/main_window.h"

namespace velko {
namespace {

QString Ramp(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(i & 0xFF);
    return s;
}

// A started window whose canvas is 100 pixels high: 6 whole rows and a part.
struct Shown : TestApp {
    explicit Shown(int canvas_height = 100) {
        app.s.win_h = canvas_height + 98;
        StartUp(app);
        app.w->activateWindow();
        QApplication::setActiveWindow(app.w);
    }
    ~Shown() override {
        delete app.w;
        app.w = nullptr;
    }
    HexCanvas* canvas() { return app.w->canvas; }
    void Mouse(QEvent::Type type, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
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
        return app.w->canvas->isVisible() && app.w->scroll->isVisible() &&
               !app.w->terminal->isVisible();
    }
};

TEST(HexViews, ScrollActionsMoveTheTopLineWithinTheData) {
    Shown t;
    ASSERT_EQ(t.canvas()->height(), 100);
    t.app.s.TrafficText = Ramp(160);  // 10 lines: the top line is at most 4
    DispatchControlEvent(t.app, kHexAsciiButton);
    ASSERT_TRUE(t.CanvasShown());
    EXPECT_EQ(t.app.s.traffic_top, 4);  // opened at its end
    EXPECT_EQ(t.app.s.traffic_lines, 10);
    EXPECT_EQ(t.app.w->scroll->minimum(), 0);
    EXPECT_EQ(t.app.w->scroll->maximum(), 4);
    EXPECT_EQ(t.app.w->scroll->pageStep(), 6);

    struct Step {
        const char* action;
        std::function<void()> act;
        int64_t top;
    };
    const Step steps[] = {
        {"Home", [&] { DispatchMenuEvent(t.app, kHomeKey); }, 0},
        {"wheel towards the user", [&] { t.Wheel(-120); }, 3},
        {"wheel away from the user", [&] { t.Wheel(120); }, 0},
        {"half a notch is kept", [&] { t.Wheel(-60); }, 0},
        {"the other half completes it", [&] { t.Wheel(-60); }, 3},
        {"wheel towards the user at the last page", [&] { t.Wheel(-120); }, 4},
        {"Page Down at the last page", [&] { DispatchMenuEvent(t.app, kPageDownKey); }, 4},
        {"Page Up", [&] { DispatchMenuEvent(t.app, kPageUpKey); }, 0},
        {"Page Down", [&] { DispatchMenuEvent(t.app, kPageDownKey); }, 4},
        {"scroll bar",
         [&] {
             t.app.w->scroll->setValue(2);
             DispatchControlEvent(t.app, kHexScrollBar);
         },
         2},
        {"End", [&] { DispatchMenuEvent(t.app, kEndKey); }, 4},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(t.app.s.traffic_top, s.top) << s.action;
        EXPECT_EQ(t.app.w->scroll->value(), s.top) << s.action;
    }
}

TEST(HexViews, AResizeRedrawsTheShownViewWithinItsData) {
    Shown t;
    t.app.s.RxText = Ramp(16 * 40);
    DispatchControlEvent(t.app, kHexViewButton);
    EXPECT_EQ(t.app.s.hexview_top, 34);
    t.app.w->resize(t.app.w->width(), 98 + 16 * 30);  // 30 rows: the top line must come up
    QApplication::processEvents();
    ASSERT_EQ(t.canvas()->height(), 16 * 30);
    EXPECT_EQ(t.app.s.hexview_top, 10);
    EXPECT_EQ(t.app.w->scroll->maximum(), 10);
    EXPECT_EQ(t.app.w->scroll->pageStep(), 30);
}

TEST(HexViews, MouseSelectsWholeLinesAndCopyTakesThem) {
    Shown t;
    t.app.s.TrafficText = Ramp(16 * 20);
    DispatchControlEvent(t.app, kHexAsciiButton);
    DispatchMenuEvent(t.app, kHomeKey);
    DispatchMenuEvent(t.app, kPageDownKey);  // top line 6
    ASSERT_EQ(t.app.s.traffic_top, 6);

    t.Mouse(QEvent::MouseButtonPress, 5 * 16 + 3);  // line 11
    EXPECT_EQ(t.app.s.sel_start, 11);
    EXPECT_EQ(t.app.s.sel_dragging, 1);
    t.Mouse(QEvent::MouseMove, 2 * 16 + 15);
    t.Mouse(QEvent::MouseButtonRelease, 2 * 16 + 15);
    EXPECT_EQ(t.app.s.sel_start, 11);
    EXPECT_EQ(t.app.s.sel_end, 8);
    EXPECT_EQ(t.app.s.sel_dragging, 0);
    t.Mouse(QEvent::MouseMove, 0);  // the button is up: no more change
    EXPECT_EQ(t.app.s.sel_end, 8);

    t.canvas()->setFocus();
    ASSERT_TRUE(t.canvas()->hasFocus());
    DispatchMenuEvent(t.app, kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), HexDumpText(t.app.s.TrafficText, 8, 11, 0));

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

    DispatchMenuEvent(t.app, kSelectAll);
    EXPECT_EQ(t.app.s.sel_start, 0);
    EXPECT_EQ(t.app.s.sel_end, 19);
}

TEST(HexViews, EmptyViewSelectsAndCopiesNothing) {
    Shown t;
    DispatchControlEvent(t.app, kHexAsciiButton);
    t.canvas()->setFocus();
    QApplication::clipboard()->setText("before");
    DispatchMenuEvent(t.app, kSelectAll);
    EXPECT_EQ(t.app.s.sel_start, -1);
    DispatchMenuEvent(t.app, kCopy);
    t.Mouse(QEvent::MouseButtonPress, 20);  // a line without data
    t.Mouse(QEvent::MouseButtonRelease, 20);
    DispatchMenuEvent(t.app, kPopupCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(HexViews, EscapeLeavesHexViewAndShowHexButNotTraffic) {
    Shown t;
    DispatchControlEvent(t.app, kHexAsciiButton);
    DispatchMenuEvent(t.app, kEscapeKey);  // only HEX/ASCII: nothing changes
    EXPECT_EQ(t.app.s.hexascii_mode, 1);
    EXPECT_TRUE(t.CanvasShown());

    DispatchControlEvent(t.app, kHexViewButton);
    EXPECT_EQ(t.app.s.hexview_mode, 1);
    EXPECT_TRUE(t.app.w->windowTitle().contains("[HEX-VIEW]"));
    t.app.s.sel_start = t.app.s.sel_end = 1;
    DispatchMenuEvent(t.app, kEscapeKey);
    EXPECT_EQ(t.app.s.hexview_mode, 0);
    EXPECT_EQ(t.app.s.hexascii_mode, 1);
    EXPECT_EQ(t.app.s.sel_start, -1);
    EXPECT_TRUE(t.CanvasShown());  // the traffic view is back
    EXPECT_FALSE(t.app.w->windowTitle().contains("[HEX-VIEW]"));

    DispatchControlEvent(t.app, kHexAsciiButton);
    EXPECT_EQ(t.app.w->Button(kHexAsciiButton)->text(), "Log: ASCII");
    EXPECT_TRUE(t.app.w->terminal->isVisible());
    DispatchControlEvent(t.app, kHexViewButton);
    DispatchMenuEvent(t.app, kEscapeKey);
    EXPECT_TRUE(t.app.w->terminal->isVisible());
    EXPECT_FALSE(t.app.w->canvas->isVisible());
}

TEST(HexViews, ModesSwitchEachOtherOffWithTheirMessages) {
    Shown t;
    t.app.s.showhex_mode = 1;
    t.app.s.FlashViewText = "x";
    DispatchControlEvent(t.app, kHexViewButton);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] HEX-View: Show-HEX wurde geschlossen.\n[SYS] HEX View ON\n"));
    EXPECT_EQ(t.app.s.showhex_mode, 0);
    EXPECT_TRUE(t.app.w->input->hasFocus());

    const QString before = t.app.s.TerminalText;
    DispatchControlEvent(t.app, kHexAsciiButton);  // switches HEX View off without a word
    EXPECT_EQ(t.app.s.hexview_mode, 0);
    EXPECT_EQ(t.app.s.hexascii_mode, 1);
    EXPECT_EQ(t.app.s.TerminalText, before);
    EXPECT_EQ(t.app.w->Button(kHexAsciiButton)->text(), "Log: HEX");

    DispatchControlEvent(t.app, kHexViewButton);
    DispatchControlEvent(t.app, kHexViewButton);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] HEX View ON\n[SYS] HEX View OFF\n"));
    EXPECT_TRUE(t.CanvasShown());  // HEX/ASCII is still on
}

TEST(HexViews, ClearEmptiesEveryTextAndReturnsToTheTerminal) {
    Shown t;
    t.OpenPort();
    t.port.feed(std::string(300, 'a'));
    DispatchTimer(t.app, 1);
    t.app.s.tx_count = 7;
    DispatchControlEvent(t.app, kHexViewButton);
    DispatchControlEvent(t.app, kClearButton);
    const AppState& s = t.app.s;
    EXPECT_TRUE(s.RxText.isEmpty());
    EXPECT_TRUE(s.RxBacklog.isEmpty());
    EXPECT_EQ(s.rx_backlog_bytes, 0);
    EXPECT_EQ(s.rx_count, 0);
    EXPECT_EQ(s.tx_count, 0);
    EXPECT_TRUE(s.TerminalText.isEmpty());
    EXPECT_TRUE(s.TrafficText.isEmpty());
    EXPECT_EQ(s.hexview_mode, 0);
    EXPECT_EQ(s.hexview_lines, 0);
    EXPECT_TRUE(t.app.w->terminal->isVisible());
    EXPECT_TRUE(t.app.w->terminal->shown().isEmpty());
    EXPECT_TRUE(t.app.w->input->hasFocus());

    t.app.s.TrafficText = Ramp(500);
    DispatchControlEvent(t.app, kHexAsciiButton);
    DispatchMenuEvent(t.app, kPopupClear);  // in HEX/ASCII mode: the empty traffic view stays
    EXPECT_TRUE(t.CanvasShown());
    EXPECT_EQ(s.traffic_top, 0);
    EXPECT_EQ(s.traffic_lines, 0);
    EXPECT_EQ(t.app.w->scroll->maximum(), 0);
}

TEST(HexViews, ShownViewFollowsTheEndOfNewData) {
    Shown t;
    t.OpenPort();
    DispatchControlEvent(t.app, kHexViewButton);
    const QString terminal = t.app.s.TerminalText;
    t.port.feed(std::string(16 * 50 + 1, 'x'));
    DispatchTimer(t.app, 1);
    EXPECT_EQ(t.app.s.hexview_lines, 51);
    EXPECT_EQ(t.app.s.hexview_top, 51 - 6);
    EXPECT_EQ(t.app.s.TerminalText, terminal);  // nothing reaches the terminal or the traffic
    EXPECT_TRUE(t.app.s.TrafficText.isEmpty());
    DispatchMenuEvent(t.app, kHomeKey);
    t.port.feed(std::string("\x1b"));  // shown as [1B]: four more characters
    DispatchTimer(t.app, 1);
    EXPECT_EQ(t.app.s.hexview_lines, 51);
    EXPECT_EQ(t.app.s.hexview_top, 45);  // the scrolled position is given up

    DispatchControlEvent(t.app, kHexViewButton);
    DispatchControlEvent(t.app, kHexAsciiButton);
    AppendTraffic(t.app, Ramp(16 * 10));
    EXPECT_EQ(t.app.s.traffic_top, 4);
    DispatchControlEvent(t.app, kHexViewButton);  // traffic hidden behind HEX View: no follow
    DispatchMenuEvent(t.app, kEscapeKey);
    DispatchMenuEvent(t.app, kHomeKey);
    DispatchControlEvent(t.app, kHexViewButton);
    AppendTraffic(t.app, Ramp(16 * 10));
    EXPECT_EQ(t.app.s.traffic_top, 0);
}

}  // namespace
}  // namespace velko
