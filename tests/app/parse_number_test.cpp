// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <limits>

#include "app/parse_number.h"
#include "app/settings.h"

namespace velko {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct NumberCase {
    const char16_t* text;
    int64_t value;
};

const NumberCase kCases[] = {
    {u"115200", 115200},
    {u"+115200", 115200},
    {u"$1C200", 115200},
    {u"$1c200", 115200},
    {u"115200 baud", 115200},
    {u"letters", 0},
    {u"", 0},
    {u" \t 42", 42},
    {u"42 ", 42},
    {u"-42", -42},
    {u"007", 7},
    {u"12abc", 12},
    {u"3.9", 3},
    {u"1e5", 1},
    {u"0x1F", 0},
    {u"%1011", 11},
    {u"-%1011", -11},
    {u"%102", 2},
    {u"$ff-1", 255},
    {u"$G", 0},
    {u"$", 0},
    {u"%", 0},
    {u"-", 0},
    {u"+", 0},
    {u"+-5", 0},
    {u"- 5", 0},
    {u"\u0661\u0662", 0},  // digits of other scripts are not digits here
    {u"\uff11\uff12", 0},
    {u"9223372036854775807", kMax},
    {u"9223372036854775808", kMax},
    {u"-9223372036854775807", kMin + 1},
    {u"-9223372036854775808", kMin},
    {u"-9223372036854775809", kMin},
    {u"123456789012345678901234567890", kMax},
    {u"-123456789012345678901234567890", kMin},
    {u"18446744073709551617", kMax},  // 2^64 + 1 would wrap to 1
    {u"$7FFFFFFFFFFFFFFF", kMax},
    {u"$8000000000000000", kMax},
    {u"-$8000000000000000", kMin},
    {u"$FFFFFFFFFFFFFFFF", kMax},
    {u"$10000000000000000", kMax},
    {u"-$FFFFFFFFFFFFFFFFFFFF", kMin},
    {u"%111111111111111111111111111111111111111111111111111111111111111", kMax},
    {u"%1000000000000000000000000000000000000000000000000000000000000000", kMax},
    {u"-%1000000000000000000000000000000000000000000000000000000000000000", kMin},
    {u"%10000000000000000000000000000000000000000000000000000000000000001", kMax},
    {u"99999999999999999999 and then 5", kMax},
};

TEST(ParseNumber, TableOfTexts) {
    for (const NumberCase& c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ParseNumber(text), c.value) << text.toStdString();
    }
}

TEST(ParseNumber, StopsAtTheEndOfAView) {
    const QString text = QStringLiteral("12345");
    EXPECT_EQ(ParseNumber(QStringView(text).first(3)), 123);
    EXPECT_EQ(ParseNumber(QStringView(text).sliced(3)), 45);
}

TEST(TypedRate, ParsedAndKeptInRange) {
    const std::pair<const char*, int64_t> cases[] = {
        {"115200", 115200},
        {"250000", 250000},
        {"$1C200", 115200},
        {"  57600 baud", 57600},
        {"300", 300},
        {"299", 0},
        {"4000000", 4000000},
        {"4000001", 0},
        {"", 0},
        {"abc", 0},
        {"-9600", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& [text, rate] : cases)
        EXPECT_EQ(TypedRate(QString::fromLatin1(text)), rate) << text;
}

}  // namespace
}  // namespace velko
