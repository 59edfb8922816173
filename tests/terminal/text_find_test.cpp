// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/text_find.h"

#include <gtest/gtest.h>

#include <QString>

namespace velko {
namespace {

TEST(FindMatch, ForwardBackwardAndWrapping) {
    const QString text = "one Two one TWO one";  // "two" at 4 and 12, "one" at 0, 8, 16
    struct Case {
        const char* needle;
        qsizetype from;
        bool backward;
        qsizetype at;
    } const cases[] = {
        {"one", -1, false, 0},
        {"one", 0, false, 8},
        {"one", 8, false, 16},
        {"one", 16, false, 0},  // past the last: round to the first
        {"one", -1, true, 16},
        {"one", 16, true, 8},
        {"one", 8, true, 0},
        {"one", 0, true, 16},   // before the first: round to the last
        {"two", 18, false, 4},  // case does not matter
        {"TwO", 5, true, 4},
        {"x", -1, false, -1},
        {"x", 3, true, -1},
        {"", -1, false, -1},
        {"one Two one TWO one!", -1, false, -1},
        {"one", 18, false, 0},  // from the end of the text forward: wraps
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMatch(text, QString::fromLatin1(c.needle), c.from, c.backward), c.at)
            << c.needle << " from " << c.from << (c.backward ? " backward" : " forward");
}

}  // namespace
}  // namespace velko
