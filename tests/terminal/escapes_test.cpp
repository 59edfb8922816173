// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "terminal/escapes.h"

namespace velko {
namespace {

TEST(DecodeHexEscapes, ReplacesOnlyCompleteTwoDigitEscapes) {
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"A[0D]B", "A\rB"}, {"[0d]", "\r"},
        {"[0G]", "[0G]"},   {"[1]", "[1]"},
        {"[[41]", "[A"},    {"[4142]", "[4142]"},
        {"[41][42]", "AB"}, {"[FF]", QString(QChar(0xFF))},
        {"[41", "[41"},     {"x[", "x["},
        {"[ 4]", "[ 4]"},   {"]41[", "]41["},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeHexEscapes(c.in), c.out) << c.in.toStdString();
}

TEST(DecodeHexEscapes, ZeroEscapeKeepsTheNulCharacter) {
    const QString out = DecodeHexEscapes("a[00]b");
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[1].unicode(), 0);
    EXPECT_EQ(out[2], u'b');
}

TEST(EscapedLineBytes, EachEscapeIsItsByteAndTheRestTheCodePageAsTyped) {
    struct Case {
        const char* name;
        QString typed;
        QByteArray wire;
    };
    const Case cases[] = {
        {"CR alone", "[0D]", "\r"},
        {"ESC and FF", "A[1B][FF]B",
         "A\x1B\xFF"
         "B"},
        {"lower case digits", "[0d][ff]", "\r\xFF"},
        {"NUL stays and the line goes on", "a[00]b", QByteArray("a\0b", 3)},
        {"bytes the code page leaves empty", "[80][81][9F]", "\x80\x81\x9F"},
        {"no escape: as typed", "[0G][1][4142][41", "[0G][1][4142][41"},
        {"a bracket before an escape", "[[41]]", "[A]"},
        {"code page letters beside an escape",
         QString::fromUtf8("\xE2\x82\xAC[0D]\xC3\xA9\xCE\xA9"), "\x80\r\xE9?"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedLineBytes(c.typed), c.wire) << c.name;
}

TEST(IsHexDigit, LooksAtTheFirstCharacterOnly) {
    for (const char* yes : {"0", "9", "A", "F", "a", "f", "Ax"})
        EXPECT_TRUE(IsHexDigit(yes)) << yes;
    // Neighbours of each range, and a text that only has a digit later.
    for (const char* no : {"", "/", ":", "@", "G", "`", "g", "xA", " 1"})
        EXPECT_FALSE(IsHexDigit(no)) << no;
}

}  // namespace
}  // namespace velko
