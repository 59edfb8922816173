// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/decimate.h"
#include "random_series.h"

namespace velko {
namespace {

// Min/max per column, sample by sample over each column's samples.
std::vector<MinMax> Direct(const SampleStore& st, int s, int64_t first, int64_t last, int columns) {
    std::vector<MinMax> out(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        for (int64_t i = ColumnStart(first, last, columns, c);
             i < ColumnStart(first, last, columns, c + 1); ++i)
            out[size_t(c)].Add(st.At(s, i));
    return out;
}

TEST(Decimate, ColumnsCoverTheSamplesInOrderNearTheirExactPlace) {
    struct Case {
        int64_t first, last;
        int columns;
        int64_t grain;
    } const cases[] = {
        {0, 500, 900, 1},           {7, 907, 900, 1},
        {0, 63 * 900, 900, 1},      {0, 64 * 900, 900, 16},
        {12345, 1012345, 880, 256}, {3, 100000003, 700, 4096},
        {-5000, 5000, 3, 256},      {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const int64_t n = c.last - c.first;
        EXPECT_EQ(ColumnGrain(n, c.columns), c.grain) << n << " over " << c.columns;
        EXPECT_EQ(ColumnStart(c.first, c.last, c.columns, 0), c.first);
        EXPECT_EQ(ColumnStart(c.first, c.last, c.columns, c.columns), c.last);
        int64_t prev = c.first;
        for (int col = 1; col <= c.columns; ++col) {
            const int64_t at = ColumnStart(c.first, c.last, c.columns, col);
            // Where the sample falls exactly: the first i with (i - first) * columns >= col * n.
            const double exact = double(c.first) + std::ceil(double(col) * double(n) / c.columns);
            EXPECT_LE(double(at), exact) << "column " << col;
            EXPECT_LT(exact - double(at), double(c.grain)) << "column " << col;
            if (at % c.grain != 0 && col < c.columns) {
                EXPECT_EQ(at, c.first) << "column " << col;  // only where clamped to the start
            }
            // In order, and not empty while there are as many samples as columns.
            if (n >= c.columns) {
                EXPECT_GT(at, prev) << "column " << col;
            } else {
                EXPECT_GE(at, prev) << "column " << col;
            }
            prev = at;
        }
    }
}

TEST(Decimate, OneMinMaxPerColumnAsADirectComputation) {
    SampleStore st(300000);
    FillRandom(st, 2, 420000, 11);  // wrapped: samples below 120000 are gone
    const int64_t first = st.first(), end = st.end();
    struct Case {
        int64_t from, to;
        int columns;
    } const cases[] = {
        {end - 500, end, 900},          // the default view: fewer samples than columns
        {end - 20, end, 900},           // zoomed in all the way
        {end - 900, end, 900},          // one sample per column
        {end - 901, end, 900},          // one column holds two
        {end - 5000, end - 1000, 850},  // scrolled back
        {first, end, 900},              // the whole history
        {first, end, 1},
        {first - 50000, first + 70000, 640},  // partly before the oldest kept sample
        {end - 300, end + 200, 500},          // partly beyond the newest
        {first + 1, first + 2, 7},
        {first, end, 200},  // 1,500 samples a column: edges on blocks of 256
        {first, end, 7},    // edges on blocks of 4096
        {first + 3, end - 5, 300},
    };
    std::vector<MinMax> got;
    for (const Case& c : cases)
        for (int s = 0; s < 2; ++s) {
            Decimate(st, s, c.from, c.to, c.columns, got);
            const std::vector<MinMax> want = Direct(st, s, c.from, c.to, c.columns);
            ASSERT_EQ(got.size(), want.size());
            for (int col = 0; col < c.columns; ++col)
                ASSERT_EQ(got[size_t(col)], want[size_t(col)])
                    << "series " << s << " [" << c.from - first << ", " << c.to - first << ") over "
                    << c.columns << " columns, column " << col;
        }
}

TEST(Decimate, NothingToShowGivesEmptyColumns) {
    SampleStore st(10);
    std::vector<MinMax> out;
    Decimate(st, 0, 0, 10, 4, out);  // no series at all
    EXPECT_EQ(out, std::vector<MinMax>(4));
    Decimate(st, 0, 5, 5, 3, out);
    EXPECT_EQ(out, std::vector<MinMax>(3));
    Decimate(st, 0, 0, 10, 0, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace velko
