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

TEST(IsHexDigit, LooksAtTheFirstCharacterOnly) {
    for (const char* yes : {"0", "9", "A", "F", "a", "f", "Ax"})
        EXPECT_TRUE(IsHexDigit(yes)) << yes;
    // Neighbours of each range, and a text that only has a digit later.
    for (const char* no : {"", "/", ":", "@", "G", "`", "g", "xA", " 1"})
        EXPECT_FALSE(IsHexDigit(no)) << no;
}

}  // namespace
}  // namespace velko
