// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plot/plot_axis.h"

namespace velko {
namespace {

TEST(PlotAxis, AutoRangeHasAMarginAndCopesWithFlatOrNoData) {
    struct Case {
        MinMax seen;
        YRange want;
    } const cases[] = {
        {MinMax{}, {-1, 1}},   // no data
        {{5, 5}, {4.5, 5.5}},  // one value, or all equal
        {{0, 0}, {-1, 1}},
        {{-2, -2}, {-2.2, -1.8}},
        {{0, 10}, {-0.5, 10.5}},
        {{-3, 1}, {-3.2, 1.2}},
        {{1e6, 1e6 + 1}, {1e6 - 0.05, 1e6 + 1.05}},
    };
    for (const Case& c : cases) {
        const YRange r = AutoYRange(c.seen);
        EXPECT_DOUBLE_EQ(r.lo, c.want.lo) << c.seen.min << ".." << c.seen.max;
        EXPECT_DOUBLE_EQ(r.hi, c.want.hi) << c.seen.min << ".." << c.seen.max;
    }
    EXPECT_EQ(FixedYRange(10, 0), (YRange{0, 10}));
    EXPECT_EQ(FixedYRange(-1, 1), (YRange{-1, 1}));
    const YRange flat = FixedYRange(3, 3);
    EXPECT_DOUBLE_EQ(flat.lo, 2.7);
    EXPECT_DOUBLE_EQ(flat.hi, 3.3);
}

TEST(PlotAxis, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double span;
        int max_ticks;
        double step;
    } const cases[] = {
        {10, 5, 2},     {10, 10, 1},      {1, 3, 0.5},   {0.3, 3, 0.1}, {7, 5, 2},
        {1000, 4, 500}, {0.02, 4, 0.005}, {100, 1, 100}, {101, 1, 200}, {11, 2, 10},
        {3e9, 6, 5e8},  {0, 5, 0},        {-1, 5, 0},    {inf, 5, 0},   {10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NiceStep(c.span, c.max_ticks), c.step) << c.span << " / " << c.max_ticks;
}

TEST(PlotAxis, TicksAreTheMultiplesInRange) {
    struct Case {
        double lo, hi, step;
        std::vector<double> ticks;
    } const cases[] = {
        {-0.5, 10.5, 2, {0, 2, 4, 6, 8, 10}},
        {0.3, 0.7, 0.1, {0.3, 0.4, 0.5, 0.6, 0.7}},  // ends that are multiples count
        {-7, -1, 5, {-5}},
        {5, 5, 1, {5}},
        {1, 0, 1, {}},
        {0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = Ticks(c.lo, c.hi, c.step);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << ".." << c.hi << " by " << c.step;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
    }
}

TEST(PlotAxis, LabelsShowTheDecimalsTheStepNeeds) {
    struct Case {
        double value, step;
        const char* label;
    } const cases[] = {
        {0.5, 0.5, "0.5"},      {12, 2, "12"},
        {-2.25, 0.05, "-2.25"}, {0.30000000000000004, 0.1, "0.3"},
        {1e-17, 0.1, "0.0"},    {-0.0, 1, "0"},
        {1500, 500, "1500"},    {0.001, 0.001, "0.001"},
        {2e7, 5e6, "2e+07"},    {1.5e-6, 5e-7, "1.5e-06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickLabel(c.value, c.step).toStdString(), c.label) << c.value << " by " << c.step;
}

}  // namespace
}  // namespace velko
