#include <gtest/gtest.h>

#include <vector>

#include "plot/decimate.h"
#include "random_series.h"

namespace velko {
namespace {

// Column c holds the samples i with (i - first) * columns / (last - first) == c.
std::vector<MinMax> Direct(const SampleStore& st, int s, int64_t first, int64_t last, int columns) {
    std::vector<MinMax> out(static_cast<size_t>(columns));
    for (int64_t i = first; i < last; ++i)
        out[size_t((i - first) * columns / (last - first))].Add(st.At(s, i));
    return out;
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
