// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace velko {
namespace {

// Runs the event loop until 'done' or a bound far beyond any wait below: the
// outcome depends on which timer runs out first, never on how long one took.
template <class Done>
bool RunUntil(Done done) {
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

TEST(FrameTimer, RunsOutOnceAfterAStartAndAZeroWaitStillRunsOut) {
    for (const int64_t us : {int64_t(1500), int64_t(0), int64_t(-5)}) {
        std::vector<int> ran;
        FrameTimer timer([&] { ran.push_back(1); });
        timer.start_us(us);
        EXPECT_TRUE(timer.active());
        ASSERT_TRUE(RunUntil([&] { return !ran.empty(); })) << us;
        EXPECT_FALSE(timer.active());
        // Once only: a later timer runs out with the first not run again.
        bool later = false;
        FrameTimer after([&] { later = true; });
        after.start_us(3000);
        ASSERT_TRUE(RunUntil([&] { return later; }));
        EXPECT_EQ(ran.size(), 1u) << us;
    }
}

TEST(FrameTimer, AStopOrANewStartLeavesNothingOfTheOldOne) {
    std::vector<char> order;
    FrameTimer stopped([&] { order.push_back('s'); });
    FrameTimer moved([&] { order.push_back('m'); });
    FrameTimer stale([&] { order.push_back('x'); });
    FrameTimer last([&] { order.push_back('l'); });
    stopped.start_us(1000);
    stopped.stop();
    EXPECT_FALSE(stopped.active());
    moved.start_us(1000);
    moved.start_us(8000);  // later than 'last': it must run after it
    // Run out while the loop was busy, then set anew: the readiness left
    // over from the first must not count as the second.
    stale.start_us(1);
    ::usleep(3000);
    stale.start_us(60000000);
    last.start_us(4000);
    ASSERT_TRUE(RunUntil([&] { return order.size() >= 2; }));
    EXPECT_EQ(order, (std::vector<char>{'l', 'm'}));
    EXPECT_TRUE(stale.active());
}

}  // namespace
}  // namespace velko
