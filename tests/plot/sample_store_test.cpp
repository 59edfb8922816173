// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plot/sample_store.h"
#include "random_series.h"

namespace velko {
namespace {

const double kNaN = std::nan("");

TEST(SampleStore, AtCapacityTheOldestAreDroppedAndNumbersGoOn) {
    SampleStore st(10);
    st.AddSeries();
    st.AddSeries();
    for (int i = 0; i < 25; ++i) {
        const std::vector<double> row = {double(i), i % 2 ? double(-i) : kNaN};
        st.Append(row);
    }
    EXPECT_EQ(st.first(), 15);
    EXPECT_EQ(st.end(), 25);
    EXPECT_TRUE(std::isnan(st.At(0, 14)));
    EXPECT_TRUE(std::isnan(st.At(0, 25)));
    for (int i = 15; i < 25; ++i) {
        EXPECT_EQ(st.At(0, i), i);
        if (i % 2) {
            EXPECT_EQ(st.At(1, i), -i);
        } else {
            EXPECT_TRUE(std::isnan(st.At(1, i))) << i;
        }
    }
    // A range reaching into dropped samples covers only what is kept.
    EXPECT_EQ(st.Range(0, 0, 25), (MinMax{15, 24}));
    EXPECT_EQ(st.LastBefore(1, 25), 23);
    EXPECT_EQ(st.LastBefore(1, 15), -1);
}

TEST(SampleStore, ASeriesThatStartsLateIsAbsentBefore) {
    for (const int64_t capacity : {100, 8}) {  // not yet full, and wrapped
        SampleStore st(capacity);
        st.AddSeries();
        for (int i = 0; i < 20; ++i) st.Append(std::vector<double>{double(i)});
        st.AddSeries();
        st.Append(std::vector<double>{1, 2});
        st.Append(std::vector<double>{3});  // entries left out are absent
        for (int64_t i = st.first(); i < 20; ++i) EXPECT_TRUE(std::isnan(st.At(1, i))) << i;
        EXPECT_EQ(st.At(1, 20), 2);
        EXPECT_TRUE(std::isnan(st.At(1, 21)));
        EXPECT_EQ(st.Range(1, 0, 22), (MinMax{2, 2}));
        EXPECT_EQ(st.LastBefore(1, 22), 20);
    }
}

// The summaries against a walk over every sample, in a ring that has wrapped
// several times, for runs of every length from one sample to the whole history.
TEST(SampleStore, RangeAndLastBeforeMatchADirectWalk) {
    struct Case {
        int64_t capacity;
        int64_t appended;
    } const cases[] = {{1000, 999}, {5000, 17000}, {200000, 300001}};
    for (const Case& c : cases) {
        SampleStore st(c.capacity);
        FillRandom(st, 3, c.appended, uint32_t(c.capacity));
        std::mt19937 rng(7);
        const int64_t first = st.first(), end = st.end();
        for (int q = 0; q < 300; ++q) {
            const int64_t a = first - 5 + int64_t(rng() % uint64_t(end - first + 10));
            const int64_t len =
                q % 3 == 0 ? int64_t(rng() % 40) : int64_t(rng() % uint64_t(end - first));
            const int64_t b = a + len;
            const int s = int(rng() % 3);
            EXPECT_EQ(st.Range(s, a, b), DirectRange(st, s, std::max(a, first), std::min(b, end)))
                << "series " << s << " [" << a << ", " << b << ") capacity " << c.capacity;
            int64_t last = -1;
            for (int64_t i = std::min(b, end) - 1; i >= first; --i)
                if (!std::isnan(st.At(s, i))) {
                    last = i;
                    break;
                }
            EXPECT_EQ(st.LastBefore(s, b), last) << "series " << s << " before " << b;
        }
        // The oldest kept blocks are the ones a ring too small would have overwritten.
        for (int64_t off = 0; off < 40; ++off)
            for (const int64_t len : {int64_t(1), int64_t(17), int64_t(300), end - first - off}) {
                const int64_t a = first + off, b = std::min(end, a + len);
                EXPECT_EQ(st.Range(2, a, b), DirectRange(st, 2, a, b))
                    << "[" << a << ", " << b << ")";
            }
    }
}

TEST(SampleStore, TheDefaultKeepsAMillionSamples) {
    SampleStore st;
    st.AddSeries();
    std::vector<double> row(1);
    for (int64_t i = 0; i <= 1000000; ++i) {
        row[0] = double(i % 1000);
        st.Append(row);
    }
    EXPECT_GE(st.end() - st.first(), 1000000);
    EXPECT_EQ(st.end(), 1000001);
    EXPECT_EQ(st.At(0, st.first()), double(st.first() % 1000));
    EXPECT_EQ(st.Range(0, 0, st.end()), (MinMax{0, 999}));
}

TEST(SampleStore, ClearStartsTheNumberingAgain) {
    SampleStore st(4);
    st.AddSeries();
    for (int i = 0; i < 9; ++i) st.Append(std::vector<double>{1});
    st.Clear();
    EXPECT_EQ(st.series_count(), 0);
    EXPECT_EQ(st.first(), 0);
    EXPECT_EQ(st.end(), 0);
    st.AddSeries();
    st.Append(std::vector<double>{5});
    EXPECT_EQ(st.At(0, 0), 5);
    EXPECT_EQ(st.Range(0, 0, 1), (MinMax{5, 5}));
}

}  // namespace
}  // namespace velko
