// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include "app/text_runs.h"
#include "ui/line_index.h"

namespace velko {
namespace {

// Lines of 'text' as the index sees them, '|' between them.
QString Lines(const LineIndex& index, const QString& text) {
    QStringList lines;
    for (int i = 0; i < index.count(); ++i)
        lines << text.mid(qsizetype(index.start(i)), qsizetype(index.end(i) - index.start(i)));
    return lines.join(u'|');
}

TEST(LineIndex, CutsKeepTheLinesThatRemainAndTheLongestOfThem) {
    struct Case {
        const char* before;  // appended first
        int64_t cut;         // then everything before this is cut
        const char* after;   // then this is appended
        const char* lines;
        int64_t widest;
    } const cases[] = {
        {"aaaaaaaaaa\r\nbb\r\nc", 3, "", "aaaaaaa|bb|c", 7},  // the first line shortened
        {"aaaaaaaaaa\r\nbb\r\nc", 10, "", "|bb|c", 2},        // cut at its CR
        {"aaaaaaaaaa\r\nbb\r\nc", 11, "", "|bb|c", 2},        // between CR and LF: the LF alone
        {"aaaaaaaaaa\r\nbb\r\nc", 12, "", "bb|c", 2},
        {"aaaaaaaaaa\nb\ncc", 11, "", "b|cc", 2},  // the longest line gone
        {"abc\ndefgh", 5, "", "efgh", 4},          // the open line cut
        {"x\r", 0, "\ny", "x|y", 1},               // CR LF across two appends
        {"ab\r", 1, "\ncd", "b|cd", 2},
        {"x\r", 2, "\ny", "|y", 1},  // all cut: the LF that follows stands alone
        {"", 0, "a\n\rb", "a||b", 1},
        {"", 0, "\r\r\n\n", "|||", 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.before) + QString::fromLatin1(c.after);
        LineIndex index;
        index.Append(QString::fromLatin1(c.before));
        index.CutBefore(c.cut);
        index.Append(QString::fromLatin1(c.after));
        EXPECT_EQ(Lines(index, text), QString::fromLatin1(c.lines)) << c.before << " cut " << c.cut;
        EXPECT_EQ(index.widest(), c.widest) << c.before << " cut " << c.cut;
        EXPECT_EQ(index.first(), c.cut) << c.before << " cut " << c.cut;
    }
}

TEST(LineIndex, CountsLinesCutWholeAndFindsLinesByPosition) {
    LineIndex index;
    index.Reset(1000);  // positions count everything ever appended
    index.Append(u"one\r\ntwo\nthree\rfour");
    ASSERT_EQ(index.count(), 4);
    EXPECT_EQ(index.LineOf(1000), 0);
    EXPECT_EQ(index.LineOf(1003), 0);  // its line break belongs to it
    EXPECT_EQ(index.LineOf(1004), 0);
    EXPECT_EQ(index.LineOf(1005), 1);
    EXPECT_EQ(index.LineOf(1019), 3);
    EXPECT_EQ(index.CutBefore(1009), 2);  // "one" and "two" went whole
    EXPECT_EQ(index.count(), 2);
    EXPECT_EQ(index.start(0), 1009);
    EXPECT_EQ(index.end(0), 1014);
}

// Each line of 'index' as "rows@first row", ' ' between them; every row finds its line.
QString Rows(const LineIndex& index) {
    QStringList out;
    for (int i = 0; i < index.count(); ++i) {
        out << QString("%1@%2").arg(index.rows(i)).arg(index.RowOf(i));
        for (int r = index.RowOf(i); r < index.RowOf(i) + index.rows(i); ++r)
            EXPECT_EQ(index.LineOfRow(r), i) << "row " << r;
    }
    return out.join(u' ');
}

TEST(LineIndex, WrappedLinesTakeTheRowsTheirCharactersNeed) {
    struct Case {
        const char* text;
        int64_t wrap;
        const char* rows;  // rows@first row of each line
        int count;
    } const cases[] = {
        {"abcdefghij\r\nab\r\n", 0, "1@0 1@1 1@2", 3},  // no wrapping: a row a line
        {"abcdefghij\r\nab\r\n", 4, "3@0 1@3 1@4", 5},
        {"abcd\nabcde\n\nx", 4, "1@0 2@1 1@3 1@4", 5},  // exactly full takes one row
        {"\r\n\r\n", 4, "1@0 1@1 1@2", 3},              // empty lines take one
        {"abcdefghi", 1, "9@0", 9},                     // the open line too
    };
    for (const Case& c : cases) {
        LineIndex index;
        index.SetWrap(c.wrap);
        index.Append(QString::fromLatin1(c.text));
        EXPECT_EQ(Rows(index), QString::fromLatin1(c.rows)) << c.text << " wrap " << c.wrap;
        EXPECT_EQ(index.rowCount(), c.count) << c.text << " wrap " << c.wrap;
        // Wrapping the same lines afterwards counts the same rows.
        LineIndex later;
        later.Append(QString::fromLatin1(c.text));
        later.SetWrap(c.wrap);
        EXPECT_EQ(Rows(later), QString::fromLatin1(c.rows)) << c.text << " wrapped later";
    }
}

// Whatever appends and front cuts came, the rows are those of the kept text
// indexed afresh, and the count that runs on over cuts grew by the rows that went.
TEST(LineIndex, RowsAfterAppendsAndCutsAreThoseOfTheKeptText) {
    QRandomGenerator rng(7);
    const char alphabet[] = "abcdefg\r\n";
    LineIndex index;
    index.SetWrap(5);
    QString text;  // everything ever appended
    int64_t first = 0;
    for (int step = 0; step < 300; ++step) {
        QString add;
        for (int i = int(rng.bounded(30)); i > 0; --i) add += QChar(alphabet[rng.bounded(9)]);
        index.Append(add);
        text += add;
        if (rng.bounded(3) == 0) {
            const int64_t cut = first + rng.bounded(int(text.size() - first) + 1);
            const int64_t rows_before = index.firstRow() + index.rowCount();
            index.CutBefore(cut);
            first = cut;
            // The rows after the cut keep their numbers: the last still ends where it did.
            ASSERT_EQ(index.firstRow() + index.rowCount(), rows_before) << "step " << step;
        }
        LineIndex fresh;
        fresh.SetWrap(5);
        fresh.Reset(first);
        fresh.Append(QStringView(text).sliced(qsizetype(first)));
        ASSERT_EQ(Rows(index), Rows(fresh)) << "step " << step;
        ASSERT_EQ(index.rowCount(), fresh.rowCount()) << "step " << step;
    }
}

TEST(TextRuns, PiecesCoverEveryCharacterInOrder) {
    TextRuns runs;
    const TextRun given[] = {{10, 5, TextKind::echo},
                             {15, 3, TextKind::received},
                             {18, 2, TextKind::system},
                             {20, 4, TextKind::system}};
    runs.Add(given, 12, 22);            // only what lies in [12, 22) is taken
    ASSERT_EQ(runs.runs().size(), 2u);  // the two system runs make one
    QString pieces;
    runs.ForEach(11, 25, [&](int64_t s, int64_t e, TextKind k) {
        pieces += QString("%1-%2:%3 ").arg(s).arg(e).arg(int(k));
    });
    EXPECT_EQ(pieces, "11-12:0 12-15:1 15-18:0 18-22:2 22-25:0 ");
    runs.CutBefore(13);
    pieces.clear();
    runs.ForEach(13, 22, [&](int64_t s, int64_t e, TextKind k) {
        pieces += QString("%1-%2:%3 ").arg(s).arg(e).arg(int(k));
    });
    EXPECT_EQ(pieces, "13-15:1 15-18:0 18-22:2 ");
    runs.CutBefore(30);
    EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace velko
