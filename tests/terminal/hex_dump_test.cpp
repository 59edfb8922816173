// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "terminal/hex_dump.h"

namespace velko {
namespace {

QString Bytes(std::initializer_list<int> values) {
    QString s;
    for (int v : values) s += QChar(v);
    return s;
}

// Sixteen bytes 0x00..0x0F, then 0x10..0x1F, ... so each line's content is known.
QString Ramp(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(i & 0xFF);
    return s;
}

const QString kDot = QString(QChar(0x00B7));

struct DumpCase {
    const char* name;
    QString data;
    int64_t first, last, base;
    QString expected;
};

TEST(HexDumpText, FormatsLinesAsTheClipboardExpects) {
    const QString hello_line = "000000    48 65 6C 6C 6F " + QString(33, ' ') + "   Hello\r\n";
    const DumpCase cases[] = {
        {"five bytes", "Hello", 0, 0, 0, hello_line},
        {"base of a flash view", "Hello", 0, 0, 0x7F00,
         "007F00    48 65 6C 6C 6F " + QString(33, ' ') + "   Hello\r\n"},
        {"more than six address digits", "A", 0, 0, 0x1000000,
         "1000000    41 " + QString(45, ' ') + "   A\r\n"},
        {"bytes without a character", Bytes({0x00, 0x7F, 0x80, 0xFF, 0x20, 0x7E}), 0, 0, 0,
         "000000    00 7F 80 FF 20 7E " + QString(30, ' ') + "   " + kDot + kDot + kDot + kDot +
             " ~\r\n"},
        {"selection past the end", Ramp(80), 3, 9, 0,
         "000030    30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F    0123456789:;<=>?\r\n"
         "000040    40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F    @ABCDEFGHIJKLMNO\r\n"},
        {"selection before the start", Ramp(20), -2, 0, 0,
         "000000    00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F    " + QString(16, kDot[0]) +
             "\r\n"},
        {"17 bytes end in a line of one", Ramp(17), 1, 1, 0,
         "000010    10 " + QString(45, ' ') + "   " + kDot + "\r\n"},
        {"no data", "", 0, 5, 0, ""},
        {"wholly past the end", "Hello", 1, 3, 0, ""},
        {"wholly before the start", "Hello", -5, -1, 0, ""},
    };
    for (const DumpCase& c : cases)
        EXPECT_EQ(HexDumpText(c.data, c.first, c.last, c.base), c.expected) << c.name;
}

TEST(HexDumpText, EveryLineHasTheFixedColumns) {
    const QString dump = HexDumpText(Ramp(4096), 0, 255, 0);
    const QStringList lines = dump.split("\r\n");
    ASSERT_EQ(lines.size(), 257);  // 256 lines and the empty rest after the last CR LF
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(lines[i].size(), 6 + 4 + 48 + 3 + 16) << i;
        EXPECT_EQ(lines[i].left(6), QString::number(i * 16, 16).toUpper().rightJustified(6, '0'));
    }
}

TEST(ActiveViewText, HexViewBeforeShowHexBeforeTraffic) {
    AppState s;
    s.RxText = "rx";
    s.FlashViewText = "flash";
    s.FlashViewBase = 0x100;
    s.TrafficText = "traffic";
    EXPECT_EQ(ActiveViewText(s), "");
    EXPECT_EQ(ActiveViewBase(s), 0);
    s.hexascii_mode = true;
    EXPECT_EQ(ActiveViewText(s), "traffic");
    s.showhex_mode = true;
    EXPECT_EQ(ActiveViewText(s), "flash");
    EXPECT_EQ(ActiveViewBase(s), 0x100);
    s.showhex_mode = false;
    s.hexview_mode = true;
    EXPECT_EQ(ActiveViewText(s), "rx");
    EXPECT_EQ(ActiveViewBase(s), 0);
}

}  // namespace
}  // namespace velko
