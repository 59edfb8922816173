// SPDX-License-Identifier: GPL-3.0-or-later
// A minimised or hidden window paints nothing as text arrives, and shows all
// of it once it is back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include <functional>
#include <string>
#include <vector>

#include "session/timer_work.h"
#include "support/started_window.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

// Compares the terminal view before, during and after a spell out of sight, once minimised and
// once hidden. Text enters through the fake port, a dispatched poll tick moves it into the
// session, and an event filter counts paint events meanwhile. The session must keep receiving
// while the view holds its old text, then the view must catch up on return.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void Settle() {
    // One pass can post events that a later pass has to deliver, hence several rounds.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(OutOfSight, NoPaintWhileMinimisedOrHiddenAndAllTextOnceBack) {
    struct Case {
        const char* name;
        std::function<void(QWidget&)> away, back;
    };
    const std::vector<Case> cases = {
        {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }},
        {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedWindow t;
        TerminalView& view = *t.window.terminal;
        t.OpenPort();
        Settle();
        t.port.feed("before\r\n");
        DispatchTimer(t.app, Timer::poll);
        Settle();
        ASSERT_TRUE(view.shown().endsWith("before\r\n"));

        c.away(t.window);
        Settle();
        PaintCounter counter;
        // Installed after Settle so that paints caused by going away are not counted, and on the
        // viewport because a scroll area's contents are painted there.
        view.viewport()->installEventFilter(&counter);
        const QString held = view.shown();
        std::string lines;
        for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\r\n";
        t.port.feed(lines);
        for (int tick = 0; tick < 3; ++tick) {
            t.clock.advance(50);
            DispatchTimer(t.app, Timer::poll);
            Settle();
        }
        // The 8 is the length of "before\r\n", received earlier.
        EXPECT_EQ(t.app.s.rx_count, 8 + qsizetype(lines.size())) << "receiving stopped";
        EXPECT_EQ(counter.paints, 0);
        EXPECT_EQ(view.shown(), held) << "the view took text nobody sees";

        c.back(t.window);
        Settle();
        EXPECT_EQ(view.shown(), t.app.s.TerminalText);
        EXPECT_TRUE(view.atEnd());
        EXPECT_EQ(view.lineText(view.lineCount() - 2), "line 299");
    }
}

}  // namespace
}  // namespace velko
