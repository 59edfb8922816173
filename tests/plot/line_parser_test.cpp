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
        EXPECT_TRUE(whole.Feed(QString::fromLatin1(c.received)).isEmpty());
        Check(c, whole, "whole");
    }
}

TEST(PlotLineParser, ALineSplitAcrossChunksGivesTheSameSamples) {
    for (const ParseCase& c : kCases) {
        const QString text = QString::fromLatin1(c.received);
        for (qsizetype cut = 1; cut < text.size(); ++cut) {
            PlotModel m;
            m.Feed(QStringView(text).left(cut));
            m.Feed(QStringView(text).mid(cut));
            Check(c, m, "cut at " + std::to_string(cut));
        }
        PlotModel single;
        for (const QChar ch : text) single.Feed(QStringView(&ch, 1));
        Check(c, single, "char by char");
    }
}

TEST(PlotLineParser, TheSeventeenthNameIsReportedOnceAndIgnored) {
    PlotModel m;
    QString first;
    for (int i = 0; i < 17; ++i) first += QStringLiteral("s%1:%1 ").arg(i);
    const QString message = m.Feed(first + "\n");
    EXPECT_EQ(message, "Plot: more than 16 series, \"s16\" and any further names are not plotted");
    ASSERT_EQ(m.names().size(), 16u);
    EXPECT_EQ(m.names().back(), "s15");
    // Later new names are ignored without a word; known ones still count.
    EXPECT_TRUE(m.Feed(u"s17:1 s16:2 s0:9\n").isEmpty());
    // A line whose numbers all belong to ignored names gives no sample.
    EXPECT_TRUE(m.Feed(u"s16:3 s20:4\n").isEmpty());
    const Lines rows = Rows(m);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "s0=9");
    // Bare numbers beyond the sixteenth are names like any other.
    PlotModel bare;
    EXPECT_FALSE(bare.Feed(u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n").isEmpty());
    EXPECT_EQ(bare.names().size(), 16u);
}

TEST(PlotLineParser, AnOverlongLineIsDroppedWholeAndTheNextOneCounts) {
    PlotModel m;
    m.Feed(QString(5000, QChar('7')));
    m.Feed(QString(5000, QChar('7')) + "\n8\n");
    EXPECT_EQ(Rows(m), Lines({"1=8"}));
}

TEST(PlotLineParser, ClearForgetsNamesSamplesAndTheUnfinishedLine) {
    PlotModel m;
    for (int i = 0; i < 17; ++i) m.Feed(QStringLiteral("n%1:1\n").arg(i));
    m.Feed(u"a:1 2");
    m.Clear();
    EXPECT_EQ(m.store().end(), 0);
    m.Feed(u"b:3\n");
    EXPECT_EQ(Names(m), "b");
    EXPECT_EQ(Rows(m), Lines({"b=3"}));
    // The report of the 17th name comes again after a Clear.
    QString many;
    for (int i = 0; i < 17; ++i) many += QStringLiteral("m%1:1 ").arg(i);
    EXPECT_FALSE(m.Feed(many + "\n").isEmpty());
}

}  // namespace
}  // namespace velko
