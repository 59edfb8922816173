// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot_model.h"
#include "plot_rows.h"

namespace velko {
namespace {

using Lines = std::vector<std::string>;

struct ParseCase {
    const char* received;
    const char* names;  // in order of first appearance
    Lines samples;
};

const ParseCase kCases[] = {
    // the conventions
    {"1 2 3\n", "1,2,3", {"1=1 2=2 3=3"}},
    {"a:1 2\n", "a,1", {"a=1 1=2"}},
    {"t=5,7\n", "t,1", {"t=5 1=7"}},
    {"x:1;y=2,z:3\tw=4\n", "x,y,z,w", {"x=1 y=2 z=3 w=4"}},
    {"a:1 b:2\nb:3\n", "a,b", {"a=1 b=2", "b=3"}},
    {"5 2:7\n", "1,2", {"1=5 2=7"}},  // names are one namespace
    {"a:1 a:2\n", "a", {"a=2"}},      // the later value counts
    {"Temp: 21.5 Hum: 40\n", "Temp,Hum", {"Temp=21.5 Hum=40"}},
    {"x: 1 2\n", "x,1", {"x=1 1=2"}},
    {"v: word 3\n", "1", {"1=3"}},  // "v:" waits for a number, not a word
    {"Temp 21.5 Hum 40\n", "1,2", {"1=21.5 2=40"}},
    // odd spacing
    {"  1\t\t2 ,, ;3  \n", "1,2,3", {"1=1 2=2 3=3"}},
    {",,;\t 9;\n", "1", {"1=9"}},
    // signs, fractions, exponents
    {"+2 -0 1. .5 1e3 1E-3 -1.5e+2\n",
     "1,2,3,4,5,6,7",
     {"1=2 2=-0 3=1 4=0.5 5=1000 6=0.001 7=-150"}},
    {"0.1 1.50\n", "1,2", {"1=0.1 2=1.5"}},
    // garbage gives nothing, and is not counted among the bare numbers
    {"inf nan 0x10 1e --1 1.2.3 e5 . - 1e+ abc\n", "", {}},
    {"x 5 [1B][2J 6\n", "1,2", {"1=5 2=6"}},
    {"[1B]5 [FF]\n", "", {}},
    {"a:x b:2\n", "b", {"b=2"}},
    {":5 =3\n", "", {}},
    {"12:34:56.789 v=3\n", "v", {"v=3"}},  // split at the first ':'
    {"hello world\n", "", {}},
    // bytes as received: control bytes are no separators, names are UTF-8
    {"\x1b[2J5 \x1b[2J 6\n", "1", {"1=6"}},
    {"temp\xc3\xa9rature:21.5\n", "temp\xc3\xa9rature", {"temp\xc3\xa9rature=21.5"}},
    {"x[C3]:1 [41]:2\n", "x[C3],[41]", {"x[C3]=1 [41]=2"}},  // literal text, no escapes
    // invalid UTF-8 shows as the replacement character; the names stay apart
    {"\xff:1 \xfe:2\n\xff:3\n",
     "\xef\xbf\xbd,\xef\xbf\xbd",
     {"\xef\xbf\xbd=1 \xef\xbf\xbd=2", "\xef\xbf\xbd=3"}},
    // line ends
    {"\n\n\r\n", "", {}},
    {"1\r\n2\r\n", "1", {"1=1", "1=2"}},
    {"1\r2\n", "1", {"1=12"}},  // CR is ignored wherever it is
    {"4 5", "", {}},            // no LF yet: the line waits
    {"3\n4 5", "1", {"1=3"}},
};

void Check(const ParseCase& c, PlotModel& m, const std::string& how) {
    EXPECT_EQ(Names(m), c.names) << how << " \"" << c.received << '"';
    EXPECT_EQ(Rows(m), c.samples) << how << " \"" << c.received << '"';
}

TEST(PlotLineParser, TurnsReceivedLinesIntoSamples) {
    for (const ParseCase& c : kCases) {
        PlotModel whole;
        EXPECT_TRUE(whole.Feed(c.received).isEmpty());
        Check(c, whole, "whole");
    }
}

TEST(PlotLineParser, ALineSplitAcrossChunksGivesTheSameSamples) {
    for (const ParseCase& c : kCases) {
        const std::string_view text = c.received;
        for (size_t cut = 1; cut < text.size(); ++cut) {
            PlotModel m;
            m.Feed(text.substr(0, cut));
            m.Feed(text.substr(cut));
            Check(c, m, "cut at " + std::to_string(cut));
        }
        PlotModel single;
        for (size_t at = 0; at < text.size(); ++at) single.Feed(text.substr(at, 1));
        Check(c, single, "char by char");
    }
}

TEST(PlotLineParser, TheSeventeenthNameIsReportedOnceAndIgnored) {
    PlotModel m;
    std::string first;
    for (int i = 0; i < 17; ++i) first += "s" + std::to_string(i) + ":" + std::to_string(i) + " ";
    const QString message = m.Feed(first + "\n");
    EXPECT_EQ(message, "Plot: more than 16 series, \"s16\" and any further names are not plotted");
    ASSERT_EQ(m.names().size(), 16u);
    EXPECT_EQ(m.names().back(), "s15");
    // Later new names are ignored without a word; known ones still count.
    EXPECT_TRUE(m.Feed("s17:1 s16:2 s0:9\n").isEmpty());
    // A line whose numbers all belong to ignored names gives no sample.
    EXPECT_TRUE(m.Feed("s16:3 s20:4\n").isEmpty());
    const Lines rows = Rows(m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "s0=9");
    // Bare numbers beyond the sixteenth are names like any other.
    PlotModel bare;
    EXPECT_FALSE(bare.Feed("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n").isEmpty());
    EXPECT_EQ(bare.names().size(), 16u);
}

TEST(PlotLineParser, AnOverlongLineIsDroppedWholeCountedAndTheNextOneCounts) {
    PlotModel m;
    m.Feed(std::string(5000, '7'));
    EXPECT_EQ(m.overlong_lines(), 1);  // counted as soon as it is too long
    m.Feed(std::string(5000, '7') + "\n8\n");
    EXPECT_EQ(Rows(m), Lines({"1=8"}));
    EXPECT_EQ(m.overlong_lines(), 1);
    // The longest line parsed, CRs counted; one byte more is too long.
    m.Feed("1" + std::string(4093, ' ') + "\r\r\n" + "2" + std::string(4095, ' ') + "\r\n");
    EXPECT_EQ(m.overlong_lines(), 2);
    EXPECT_EQ(Rows(m).size(), 2u);
    m.Clear();
    EXPECT_EQ(m.overlong_lines(), 0);
}

TEST(PlotLineParser, ANulByteIsPartOfItsFieldLikeAnyOtherByte) {
    using namespace std::literals;
    PlotModel m;
    m.Feed("5\0 7 a\0:1\n"sv);
    EXPECT_EQ(Rows(m), Lines({"1=7 a\0=1"s}));
}

TEST(PlotLineParser, ClearForgetsNamesSamplesAndTheUnfinishedLine) {
    PlotModel m;
    for (int i = 0; i < 17; ++i) m.Feed("n" + std::to_string(i) + ":1\n");
    m.Feed("a:1 2");
    m.Clear();
    EXPECT_EQ(m.store().end(), 0);
    m.Feed("b:3\n");
    EXPECT_EQ(Names(m), "b");
    EXPECT_EQ(Rows(m), Lines({"b=3"}));
    // The report of the 17th name comes again after a Clear.
    std::string many;
    for (int i = 0; i < 17; ++i) many += "m" + std::to_string(i) + ":1 ";
    EXPECT_FALSE(m.Feed(many + "\n").isEmpty());
}

}  // namespace
}  // namespace velko
