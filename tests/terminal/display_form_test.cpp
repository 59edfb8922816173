// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string_view>

#include "terminal/display_form.h"

namespace velko {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct DisplayCase {
    std::string_view bytes;
    const char* shown;
};

TEST(DisplayForm, Table) {
    const DisplayCase cases[] = {
        {"0\r\n", "0\r\n"},
        {std::string_view("\x00\x09\x1b\x7f\x80\xff", 6), "[0][9][1B][7F][80][FF]"},
        {"AB\r\n", "AB\r\n"},
        {"\x1b[2J", "[1B][2J"},
        {"\x05", "[5]"},
        {"~ ", "~ "},
        {"\x0b\x0c\x0e\x1f", "[B][C][E][1F]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiveText(Bytes(c.bytes)), QString::fromLatin1(c.shown)) << c.shown;
}

TEST(DisplayForm, EveryByteValueMatchesItsRule) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        const QString expected = (b == 10 || b == 13 || (b >= 32 && b <= 126))
                                     ? QString(QChar(b))
                                     : "[" + QString::number(b, 16).toUpper() + "]";
        EXPECT_EQ(ReceiveText({&byte, 1}), expected) << "byte " << b;
        const QString raw = RawText({&byte, 1});
        ASSERT_EQ(raw.size(), 1);
        EXPECT_EQ(raw.at(0).unicode(), b);
    }
}

}  // namespace
}  // namespace velko
