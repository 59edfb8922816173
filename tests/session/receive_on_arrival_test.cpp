// SPDX-License-Identifier: GPL-3.0-or-later
// Input is taken as it arrives, between the poll ticks: what the program shows,
// keeps and counts is what the ticks alone would give, only sooner.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "plot/plot_model.h"
#include "session/timer_work.h"
#include "support/test_app.h"
#include "terminal/plot_feed.h"

namespace velko {
namespace {

// The timers run (the loop is the program's own) but do no work: the test
// gives each tick itself, on the fake clock.
struct ArrivalApp : TestApp {
    explicit ArrivalApp(bool wake) {
        app.s.timestamps = true;  // stamps show a line cut or started afresh at a chunk's edge
        OpenPort(3);
        app.timers.start();
        if (wake) StartReceiveWake(app);
    }
    ~ArrivalApp() override {
        StopReceiveWake(app);
        app.timers.stop();
    }
    int64_t Told(const char* what = "terminal") const {
        return std::count(view.calls.begin(), view.calls.end(), std::string(what));
    }
};

void Loop() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct Arrival {
    int64_t after_ms;  // after the one before
    std::string bytes;
};

TEST(ReceiveOnArrival, GivesWhatTheTicksWouldInTheSameOrderOnlySooner) {
    ArrivalApp ticks(false);
    ArrivalApp woken(true);
    const std::vector<Arrival> script = {
        {0, "0001 T=1\r\n00"},
        {3, "02 T=2\r\n0003 T="},
        {5, std::string("\x1b\x00"
                        "3\r\n",
                        5)},
        {20, "0004 T=4\r\n"},
        {40, "0005\r"},
        {2, "\n0006 the rest of"},
        {60, " it\r\n0007\r\n"},
        {1, "\xc3\xa9\r\n"},
    };
    int64_t next_tick = woken.clock.now_ms() + 50;
    for (size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE(i);
        for (ArrivalApp* a : {&ticks, &woken}) a->clock.advance(script[i].after_ms);
        const int64_t now = woken.clock.now_ms();
        if (woken.app.wake.waiting_ms() == 0) woken.app.wake.frame_passed();
        for (; next_tick <= now; next_tick += 50)
            for (ArrivalApp* a : {&ticks, &woken}) DispatchTimer(a->app, Timer::poll);
        for (ArrivalApp* a : {&ticks, &woken}) a->port.feed(script[i].bytes);
        const int64_t told = woken.Told();
        Loop();
        if (i == 0) {
            EXPECT_EQ(woken.Told(), told + 1) << "the first line waited for a tick";
            EXPECT_TRUE(woken.view.terminal.contains("0001 T=1\r\n"));
            EXPECT_FALSE(ticks.app.s.TerminalText.contains("0001"));
        }
        if (i == 1 || i == 2) {
            EXPECT_EQ(woken.Told(), told) << "the view was told twice within a frame";
        }
    }
    for (int round = 0; round < 3; ++round) {
        for (ArrivalApp* a : {&ticks, &woken}) {
            a->clock.advance(50);
            DispatchTimer(a->app, Timer::poll);
        }
        woken.app.wake.frame_passed();
    }
    EXPECT_EQ(woken.port.pending(), 0U);
    EXPECT_EQ(woken.app.s.rx_count, ticks.app.s.rx_count);
    EXPECT_EQ(woken.app.s.RxText, ticks.app.s.RxText);
    EXPECT_EQ(woken.app.s.RxBacklog, ticks.app.s.RxBacklog);
    EXPECT_EQ(woken.app.s.TerminalText, ticks.app.s.TerminalText);
    EXPECT_EQ(woken.app.s.TrafficText, ticks.app.s.TrafficText);
    EXPECT_EQ(woken.view.terminal, woken.app.s.TerminalText);
    EXPECT_LT(ticks.Told(), woken.Told()) << "the ticks alone should have merged some chunks";
}

// The tick and a step waiting for its frame: the frame's end takes what came,
// and the tick reads no second time within it.
TEST(ReceiveOnArrival, TheTickLeavesAWaitingFramesBytesToItsEnd) {
    ArrivalApp t(true);
    t.port.feed("a\r\n");
    Loop();
    ASSERT_EQ(t.app.s.rx_count, 3);
    t.clock.advance(5);
    t.port.feed("b\r\n");
    Loop();
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.rx_count, 3) << "the tick took bytes within the frame";
    t.clock.advance(ReceiveWake::kFrameMs - 5);
    t.app.wake.frame_passed();
    EXPECT_EQ(t.app.s.rx_count, 6);

    // A clock that stands still holds the frame's end; the next tick takes it.
    t.port.feed("c\r\n");
    Loop();
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.rx_count, 6);
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.app.s.rx_count, 9);
}

// The open plot is fed by every step, but redrawn at the poll tick's pace as
// when the tick read the port: a wake's step leaves the redraw to the tick.
TEST(ReceiveOnArrival, ThePlotIsFedAtOnceAndRedrawnByTheTick) {
    ArrivalApp t(true);
    TogglePlot(t.app);
    ASSERT_TRUE(t.app.plot);
    const int64_t drawn = t.Told("plot");
    for (int i = 0; i < 3; ++i) {
        t.clock.advance(ReceiveWake::kFrameMs);
        t.app.wake.frame_passed();
        t.port.feed("t:" + std::to_string(20 + i) + "\r\n");
        Loop();
    }
    EXPECT_EQ(t.app.plot->store().end(), 3) << "the steps did not feed the plot";
    EXPECT_EQ(t.Told("plot"), drawn) << "a step between the ticks redrew the plot";
    t.clock.advance(ReceiveWake::kFrameMs);
    t.app.wake.frame_passed();
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.Told("plot"), drawn + 1);
    DispatchTimer(t.app, Timer::poll);  // nothing new: no redraw
    EXPECT_EQ(t.Told("plot"), drawn + 1);

    // The tick's own read draws at once, as it always did.
    t.port.feed("t:30\r\n");
    DispatchTimer(t.app, Timer::poll);
    EXPECT_EQ(t.Told("plot"), drawn + 2);
    EXPECT_EQ(t.app.plot->store().end(), 4);
}

// An upload holds the timers and reads the port itself: nothing is taken
// from under it, and once it is done the loop takes input on arrival again.
TEST(ReceiveOnArrival, NothingIsTakenWhileAnUploadHoldsTheLoop) {
    ArrivalApp t(true);
    t.app.timers.hold();
    t.port.feed(std::string("\x14\x10", 2));  // a bootloader's "in sync, ok"
    Loop();
    EXPECT_EQ(t.port.pending(), 2U);
    EXPECT_EQ(t.app.s.rx_count, 0);
    std::vector<uint8_t> reply(2);
    ASSERT_EQ(t.port.read(reply), 2);
    t.app.timers.resume();
    t.port.feed("ok\r\n");
    Loop();
    EXPECT_EQ(t.app.s.RxText, "ok\r\n");
}

}  // namespace
}  // namespace velko
