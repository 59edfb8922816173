// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/receive_wake.h"
#include "platform/fake_clock.h"

namespace velko {
namespace {

// A wake whose step takes what the test says is queued; time is a FakeClock's.
// The frame timer is real, but its end only counts where the clock says the
// frame has passed: the tests call frame_passed() as the timer would.
struct WakeRig {
    FakeClock clock;
    ReceiveWake wake;
    bool may_step = true;
    int64_t queued = 0;             // what the next step takes
    std::vector<int64_t> steps_at;  // the clock at each step
    std::function<void()> arrive = wake.notice();

    WakeRig() {
        wake.start(
            clock, [this] { return may_step; },
            [this] {
                steps_at.push_back(clock.now_ms());
                const int64_t took = queued;
                queued = 0;
                return took;
            });
    }
    // Bytes arrive at the port: the reader queues them and raises the notice.
    void Arrive(int64_t bytes) {
        queued += bytes;
        arrive();
    }
    // The loop handles what is ready; the descriptor's wake-up is among it.
    static void Loop() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

TEST(ReceiveWake, ALoneArrivalIsTakenAtOnceAndAStreamOnceAFrame) {
    WakeRig r;
    const int64_t t0 = r.clock.now_ms();
    r.Arrive(60);
    WakeRig::Loop();
    ASSERT_EQ(r.steps_at, std::vector<int64_t>{t0}) << "a lone line waits for the tick";
    EXPECT_EQ(r.wake.wakes(), 1);

    // What comes in the rest of the frame wakes nobody and waits for its end.
    for (int i = 0; i < 5; ++i) {
        r.clock.advance(3);
        r.Arrive(920);
        WakeRig::Loop();
    }
    EXPECT_EQ(r.wake.wakes(), 1) << "the loop was woken within the frame";
    EXPECT_EQ(r.steps_at.size(), 1U);
    EXPECT_EQ(r.wake.waiting_ms(), ReceiveWake::kFrameMs - 15);
    EXPECT_TRUE(r.wake.pending()) << "the tick would take the bytes the frame's end owes";

    r.wake.frame_passed();  // the timer ran out early: the clock says 2 ms remain
    EXPECT_EQ(r.steps_at.size(), 1U);
    r.clock.advance(2);
    r.wake.frame_passed();
    ASSERT_EQ(r.steps_at.size(), 2U);
    EXPECT_EQ(r.steps_at[1], t0 + ReceiveWake::kFrameMs);
    EXPECT_EQ(r.queued, 0) << "the frame's step took all five arrivals";

    // That step took bytes: the next frame's end looks again, takes nothing,
    // and then the signal is down, so the next lone line is taken at once.
    r.clock.advance(ReceiveWake::kFrameMs);
    r.wake.frame_passed();
    ASSERT_EQ(r.steps_at.size(), 3U);
    EXPECT_FALSE(r.wake.pending());
    EXPECT_EQ(r.wake.waiting_ms(), -1);
    r.clock.advance(ReceiveWake::kFrameMs);
    r.Arrive(60);
    WakeRig::Loop();
    EXPECT_EQ(r.steps_at.size(), 4U);
    EXPECT_EQ(r.wake.wakes(), 2);
}

// An arrival after a step of the tick's own that took bytes: at once when the
// frame has passed, else when it ends.
TEST(ReceiveWake, AnArrivalAfterTheTicksStepWaitsForTheRestOfTheFrame) {
    struct Case {
        int64_t after_ms;  // from the tick's step to the arrival
        int64_t waits_ms;  // -1: taken at once
    };
    for (const Case& c : std::vector<Case>{{0, 17}, {5, 12}, {16, 1}, {17, -1}, {40, -1}}) {
        SCOPED_TRACE(c.after_ms);
        WakeRig r;
        r.wake.stepped();
        const int64_t at = r.clock.now_ms();
        r.clock.advance(c.after_ms);
        // The frame's timer ran out before the arrival: its end found nothing.
        if (c.after_ms >= ReceiveWake::kFrameMs) r.wake.frame_passed();
        r.steps_at.clear();
        r.Arrive(60);
        WakeRig::Loop();
        if (c.waits_ms < 0) {
            EXPECT_EQ(r.steps_at, std::vector<int64_t>{r.clock.now_ms()}) << "not taken at once";
            continue;
        }
        EXPECT_TRUE(r.steps_at.empty()) << "taken within the tick's frame";
        EXPECT_EQ(r.wake.waiting_ms(), c.waits_ms);
        r.clock.advance(c.waits_ms);
        r.wake.frame_passed();
        EXPECT_EQ(r.steps_at, std::vector<int64_t>{at + ReceiveWake::kFrameMs});
    }
}

// The frame is a 60 Hz frame to the microsecond, not to the whole ms a
// millisecond clock would round it to: 16.5 ms after a step is within it, even
// where the ms count has moved on by 17.
TEST(ReceiveWake, TheFrameIsMeasuredToTheMicrosecond) {
    struct MicroClock : FakeClock {
        int64_t us = 1000000900;  // 0.9 ms into a millisecond
        int64_t now_ms() override { return us / 1000; }
        int64_t now_us() override { return us; }
    };
    struct Case {
        int64_t after_us;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{16500, false}, {16666, false}, {16667, true}}) {
        SCOPED_TRACE(c.after_us);
        MicroClock clock;
        ReceiveWake wake;
        int steps = 0;
        wake.start(
            clock, [] { return true; }, [&steps] { return int64_t(++steps == 1 ? 60 : 0); });
        const std::function<void()> arrive = wake.notice();
        arrive();
        WakeRig::Loop();
        ASSERT_EQ(steps, 1);
        clock.us += c.after_us;
        wake.frame_passed();
        EXPECT_EQ(steps, c.taken ? 2 : 1);
    }
}

// While an upload or a flash read holds the loop it reads the port itself: a
// wake then takes nothing, nor does a frame's end; once the loop is free
// again the next arrival is taken at once.
TEST(ReceiveWake, AHeldLoopIsLeftToWhoeverHoldsIt) {
    WakeRig r;
    r.Arrive(60);
    WakeRig::Loop();
    ASSERT_EQ(r.steps_at.size(), 1U);
    EXPECT_GE(r.wake.waiting_ms(), 0);

    r.may_step = false;
    r.clock.advance(ReceiveWake::kFrameMs);
    r.wake.frame_passed();
    r.Arrive(60);
    WakeRig::Loop();
    EXPECT_EQ(r.steps_at.size(), 1U) << "a step read the port under the upload";
    EXPECT_EQ(r.queued, 60);
    EXPECT_FALSE(r.wake.pending()) << "a tick after the upload would skip its read";

    r.may_step = true;
    r.queued = 0;  // the upload took it
    r.clock.advance(ReceiveWake::kFrameMs);
    r.Arrive(60);
    WakeRig::Loop();
    EXPECT_EQ(r.steps_at.size(), 2U);
}

// A step that runs a loop of its own (a message box, say) while more bytes
// arrive is not entered again from that loop; the frame's end takes them.
TEST(ReceiveWake, AStepIsNeverEnteredFromALoopItRuns) {
    FakeClock clock;
    ReceiveWake wake;
    const std::function<void()> arrive = wake.notice();
    int depth = 0;
    int deepest = 0;
    int steps = 0;
    wake.start(
        clock, [] { return true; },
        [&] {
            deepest = std::max(deepest, ++depth);
            if (++steps == 1) {
                arrive();
                WakeRig::Loop();
                clock.advance(ReceiveWake::kFrameMs);
                wake.frame_passed();
            }
            --depth;
            return int64_t(60);
        });
    arrive();
    WakeRig::Loop();
    EXPECT_EQ(deepest, 1);
    // The frame had passed by the step's end: what came during it is taken next.
    EXPECT_EQ(steps, 2);
}

TEST(ReceiveWake, AfterStopNothingIsTakenAndTheNoticeMayOutliveIt) {
    std::function<void()> notice;
    {
        WakeRig r;
        notice = r.arrive;
        r.Arrive(60);
        WakeRig::Loop();
        ASSERT_EQ(r.steps_at.size(), 1U);
        r.Arrive(60);  // waits for the frame
        r.wake.stop();
        r.clock.advance(ReceiveWake::kFrameMs);
        r.wake.frame_passed();
        r.Arrive(60);
        WakeRig::Loop();
        EXPECT_EQ(r.steps_at.size(), 1U);
        EXPECT_FALSE(r.wake.pending());
    }
    // The reader thread may still hold the notice as the wake goes.
    std::thread late([&notice] { notice(); });
    late.join();
    WakeRig::Loop();
}

}  // namespace
}  // namespace velko
