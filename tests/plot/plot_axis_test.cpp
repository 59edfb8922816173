// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plot/plot_axis.h"
#include "plot/plot_number.h"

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

TEST(PlotAxis, ExtremeValuesGiveAFiniteAxisThatHoldsThem) {
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const MinMax cases[] = {
        {1e308, 1e308},   {max, max},
        {-max, -max},     {-1e308, 1e308},
        {-max, max},      {0, max},
        {1, 1.7e308},     {-1.7e308, 5},
        {-max, -1e307},   {tiny, tiny},
        {0, tiny},        {-tiny, tiny},
        {1e-300, 1e-300}, {1, std::nextafter(1.0, 2.0)},
    };
    for (const MinMax& seen : cases) {
        for (const bool fixed : {false, true}) {
            const YRange r = fixed ? FixedYRange(seen.max, seen.min) : AutoYRange(seen);
            SCOPED_TRACE(testing::Message() << (fixed ? "fixed " : "auto ") << seen.min << ".."
                                            << seen.max << " gives " << r.lo << ".." << r.hi);
            ASSERT_TRUE(std::isfinite(r.lo) && std::isfinite(r.hi));
            EXPECT_LE(r.lo, seen.min);
            EXPECT_GE(r.hi, seen.max);
            // A pixel row of the tallest plot is a finite step of value.
            EXPECT_TRUE(std::isfinite(4000 / (r.hi / 2 - r.lo / 2)));
            const double step = NiceStep(YSpan(r), 10);
            ASSERT_TRUE(std::isfinite(step) && step > 0) << step;
            const std::vector<double> ticks = Ticks(r.lo, r.hi, step);
            EXPECT_GE(ticks.size(), 1u);
            EXPECT_LE(ticks.size(),
                      21u);  // at most twice the ten asked for, where hi - lo overflows
            for (const double t : ticks) {
                EXPECT_TRUE(std::isfinite(t) && t >= r.lo - step * 1e-9 && t <= r.hi + step * 1e-9)
                    << t;
                const QByteArray label = TickLabel(t, step).toLatin1();
                EXPECT_TRUE(ParsePlotNumber(label.toStdString())) << label.constData();
            }
        }
    }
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
