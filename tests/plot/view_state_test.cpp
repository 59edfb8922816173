// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include "plot/view_state.h"

namespace velko {

void PrintTo(const PlotWindow& w, std::ostream* os) {
    *os << "{start " << w.start << ", span " << w.span << ", end " << w.end << "}";
}
void PrintTo(const PlotScroll& s, std::ostream* os) {
    *os << "{max " << s.max << ", page " << s.page << ", value " << s.value << "}";
}

namespace {

PlotViewState Back(int64_t right, int64_t span = 500) {
    PlotViewState v;
    v.follow = false;
    v.right = right;
    v.span = span;
    return v;
}

PlotViewState Paused(int64_t at, bool follow = true, int64_t right = 0) {
    PlotViewState v;
    v.paused = true;
    v.paused_end = at;
    v.follow = follow;
    v.right = right;
    return v;
}

TEST(PlotViewState, WindowFollowsScrollsBackAndFreezes) {
    struct Case {
        const char* what;
        PlotViewState v;
        int64_t first, end;
        PlotWindow want;
    } const cases[] = {
        {"no data", {}, 0, 0, {0, 500, 0}},
        {"fewer samples than the span fill from the left", {}, 0, 100, {0, 500, 100}},
        {"following the newest", {}, 0, 1000, {500, 500, 1000}},
        {"oldest dropped", {}, 1500, 2000, {1500, 500, 2000}},
        {"scrolled back", Back(700), 0, 1000, {200, 500, 700}},
        {"scrolled back to the oldest", Back(100), 0, 1000, {0, 500, 500}},
        {"right edge beyond the newest", Back(5000), 0, 1000, {500, 500, 1000}},
        {"scrolled back into dropped samples", Back(700), 600, 2000, {600, 500, 1100}},
        {"zoomed in", Back(700, 20), 0, 1000, {680, 20, 700}},
        {"paused", Paused(800), 0, 1000, {300, 500, 800}},
        {"paused and scrolled back", Paused(800, false, 600), 0, 1000, {100, 500, 600}},
        {"paused, scrolled beyond the pause", Paused(800, false, 900), 0, 1000, {300, 500, 800}},
        {"paused, then all dropped", Paused(800), 900, 1900, {900, 500, 900}},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowOf(c.v, c.first, c.end), c.want) << c.what;
}

TEST(PlotViewState, ScrollBarCountsFromTheOldestKeptSample) {
    struct Case {
        const char* what;
        PlotViewState v;
        int64_t first, end;
        PlotScroll want;
    } const cases[] = {
        {"no history to scroll", {}, 0, 300, {0, 500, 0}},
        {"at the end", {}, 0, 1000, {500, 500, 500}},
        {"scrolled back", Back(700), 0, 1000, {500, 500, 200}},
        {"oldest dropped", Back(2200), 1500, 3000, {1000, 500, 200}},
        {"paused", Paused(800), 0, 1000, {300, 500, 300}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollOf(c.v, c.first, c.end), c.want) << c.what;
}

// One user action on a view over a store holding samples [first, end).
struct Op {
    enum Kind { kScroll, kHome, kEnd, kZoom } kind;
    int64_t arg = 0;  // the scroll target, or the wheel notches
    double anchor = 0;
};
Op Scroll(int64_t to) {
    return {Op::kScroll, to};
}
Op Wheel(int notches, double anchor) {
    return {Op::kZoom, notches, anchor};
}
const Op kHome{Op::kHome}, kEnd{Op::kEnd};

struct Step {
    const char* what;
    PlotViewState v;
    int64_t first, end;
    Op op;
    PlotWindow want;
    bool follow;
};

void Walk(const Step& s) {
    PlotViewState v = s.v;
    switch (s.op.kind) {
        case Op::kScroll:
            ScrollTo(v, s.op.arg, s.first, s.end);
            break;
        case Op::kHome:
            GoHome(v, s.first, s.end);
            break;
        case Op::kEnd:
            GoEnd(v);
            break;
        case Op::kZoom:
            Zoom(v, int(s.op.arg), s.op.anchor, s.first, s.end);
            break;
    }
    EXPECT_EQ(WindowOf(v, s.first, s.end), s.want) << s.what;
    EXPECT_EQ(v.follow, s.follow) << s.what;
}

TEST(PlotViewState, ScrollingHomeAndEnd) {
    const Step steps[] = {
        {"scroll to the start", {}, 0, 1000, Scroll(0), {0, 500, 500}, false},
        {"scroll before the start", {}, 0, 1000, Scroll(-40), {0, 500, 500}, false},
        {"scroll to the right end follows again",
         Back(600),
         0,
         1000,
         Scroll(500),
         {500, 500, 1000},
         true},
        {"one short of the right end does not",
         Back(600),
         0,
         1000,
         Scroll(499),
         {499, 500, 999},
         false},
        {"home", {}, 200, 1000, kHome, {200, 500, 700}, false},
        {"home with less than a span stays following", {}, 0, 300, kHome, {0, 500, 300}, true},
        {"end", Back(600), 0, 1000, kEnd, {500, 500, 1000}, true},
        {"at the right end while paused follows the pause",
         Paused(800, false, 400),
         0,
         1000,
         Scroll(300),
         {300, 500, 800},
         true},
    };
    for (const Step& s : steps) Walk(s);
}

TEST(PlotViewState, ZoomKeepsTheSampleUnderThePointer) {
    const Step steps[] = {
        {"one notch in while following", {}, 0, 1000, Wheel(1, 0.3), {600, 400, 1000}, true},
        {"one notch out while following", {}, 0, 1000, Wheel(-1, 0.3), {375, 625, 1000}, true},
        {"in to 20 samples at most", {}, 0, 1000, Wheel(40, 0.5), {980, 20, 1000}, true},
        {"out to the whole history at most",
         {},
         100,
         5000,
         Wheel(-40, 0.5),
         {100, 4900, 5000},
         true},
        {"out with less history than the span changes nothing",
         {},
         0,
         100,
         Wheel(-3, 0.5),
         {0, 500, 100},
         true},
        {"in around the middle when scrolled back",
         Back(600),
         0,
         1000,
         Wheel(1, 0.5),
         {150, 400, 550},
         false},
        {"in at the left edge keeps the left edge",
         Back(600),
         0,
         1000,
         Wheel(1, 0.0),
         {100, 400, 500},
         false},
        {"out near the right end follows again",
         Back(990),
         0,
         1000,
         Wheel(-2, 0.5),
         {219, 781, 1000},
         true},
        {"out at the oldest end stays at the oldest",
         Back(600),
         0,
         1000,
         Wheel(-1, 0.0),
         {100, 625, 725},
         false},
        {"a span below 20 from the settings is not widened by zooming in",
         Back(600, 8),
         0,
         1000,
         Wheel(1, 0.5),
         {592, 8, 600},
         false},
    };
    for (const Step& s : steps) Walk(s);
}

TEST(PlotViewState, PauseFreezesThePictureWhileSamplesArrive) {
    PlotViewState v;
    TogglePause(v, 1000);
    EXPECT_EQ(WindowOf(v, 0, 1500), (PlotWindow{500, 500, 1000}));
    EXPECT_EQ(PictureEnd(v, 0, 1500), 1000);
    TogglePause(v, 1500);
    EXPECT_FALSE(v.paused);
    EXPECT_EQ(WindowOf(v, 0, 1500), (PlotWindow{1000, 500, 1500}));
    EXPECT_EQ(PictureEnd(v, 0, 1500), 1500);

    SetFixedRange(v, 5, -5);
    EXPECT_TRUE(v.fixed);
    EXPECT_EQ(v.fixed_min, -5);
    EXPECT_EQ(v.fixed_max, 5);
    ClearFixedRange(v);
    EXPECT_FALSE(v.fixed);
}

}  // namespace
}  // namespace velko
