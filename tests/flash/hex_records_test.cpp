// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "flash/hex_records.h"
#include "hex_text.h"

namespace velko {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The last hex digit of a record changed, so its checksum no longer fits.
std::string BadSum(std::string rec) {
    rec.back() = rec.back() == '0' ? '1' : '0';
    return rec;
}

struct ImageCase {
    const char* name;
    std::string text;
    int64_t pagesize;
    int64_t size;
    std::vector<std::pair<int64_t, int>> bytes;  // address, expected value
};

TEST(HexImage, RecordsGiveTheImageFromAddressZeroInWholePages) {
    const ImageCase cases[] = {
        {"one byte at 0",
         Lines({Data(0, {0x41}), kEnd}),
         128,
         128,
         {{0, 0x41}, {1, 0xFF}, {127, 0xFF}}},
        {"last byte at 127", Lines({Data(127, {1}), kEnd}), 128, 128, {{127, 1}}},
        {"last byte at 128", Lines({Data(128, {1}), kEnd}), 128, 256, {{127, 0xFF}, {128, 1}}},
        {"gaps stay FF",
         Lines({Data(0, {1, 2}), Data(0x10, {3}), kEnd}),
         128,
         128,
         {{1, 2}, {2, 0xFF}, {0xF, 0xFF}, {0x10, 3}}},
        {"image starts at 0",
         Lines({Data(0x7FF0, Bytes(16, 0xAA)), kEnd}),
         128,
         0x8000,
         {{0, 0xFF}, {0x7EFF, 0xFF}, {0x7FF0, 0xAA}, {0x7FFF, 0xAA}}},
        {"lower-case digits",
         Lower(Lines({Data(0x10, {0xAB, 0xCD}), kEnd})),
         128,
         128,
         {{0x10, 0xAB}, {0x11, 0xCD}}},
        {"nothing after the end record counts",
         Lines({Data(0, {1}), kEnd, Data(0x200, {2}), "junk"}),
         128,
         128,
         {{0, 1}}},
        {"blank-indented records",
         "   " + Data(0, {7}) + "  \n  " + kEnd + " \n",
         128,
         128,
         {{0, 7}}},
        {"CR, LF and CR LF end lines",
         Data(0, {1}) + "\r" + Data(1, {2}) + "\n" + Data(2, {3}) + "\r\n" + kEnd,
         128,
         128,
         {{0, 1}, {1, 2}, {2, 3}}},
        {"blank lines", "\n\r\n" + Data(0, {4}) + "\n \t \n\n" + kEnd, 128, 128, {{0, 4}}},
        {"byte-order mark", "\xEF\xBB\xBF" + Lines({Data(0, {9}), kEnd}), 128, 128, {{0, 9}}},
        {"segment base",
         Lines({Segment(0x1000), Data(0x10, {5}), kEnd}),
         128,
         0x10080,
         {{0x10010, 5}}},
        {"linear base",
         Lines({Linear(1), Data(0, {6}), kEnd}),
         128,
         0x10080,
         {{0x10000, 6}, {0, 0xFF}}},
        {"both bases add up",
         Lines({Segment(0x100), Linear(1), Data(0, {1}), kEnd}),
         128,
         0x11080,
         {{0x11000, 1}}},
        {"a base holds until the next of its type",
         Lines({Linear(1), Data(0, {1}), Data(0x10, {2}), kEnd}),
         128,
         0x10080,
         {{0x10010, 2}}},
        {"no wrap at 64 KiB",
         Lines({Data(0xFFFE, {1, 2, 3, 4}), kEnd}),
         128,
         0x10080,
         {{0xFFFE, 1}, {0x10000, 3}, {0x10001, 4}, {0, 0xFF}}},
        {"start addresses place nothing",
         Lines({Rec(0, 3, {0, 0, 0x7E, 0}), Rec(0x40, 5, {0, 0, 0, 0}), Data(0, {1}), kEnd}),
         128,
         128,
         {{0, 1}, {0x40, 0xFF}}},
        {"blanks and tabs after complete records",
         Lines({Data(0, {1, 2}) + "\t", Data(2, {3}) + " \t  ", Linear(0) + "\t\t", kEnd + "\t"}),
         128,
         128,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0xFF}}},
        {"later record wins", Lines({Data(0, {1}), Data(0, {2}), kEnd}), 128, 128, {{0, 2}}},
        {"exactly 128 KiB",
         Lines({Segment(0x1000), Data(0xFFFF, {1}), kEnd}),
         128,
         131072,
         {{0x1FFFF, 1}}},
        {"pages of 64", Lines({Data(64, {1}), kEnd}), 64, 128, {{64, 1}}},
        {"pages of 512", Lines({Data(0, {1}), kEnd}), 512, 512, {{511, 0xFF}}},
        {"a dangling end record of another count still ends",
         Lines({Data(0, {1}), Rec(0, 1, {0}), Data(1, {2})}),
         128,
         128,
         {{1, 0xFF}}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HexImageBuild b = BuildFlashImage(AsBytes(c.text), c.pagesize);
        ASSERT_EQ(b.refusal, HexRefusal::none);
        EXPECT_EQ(b.size, c.size);
        ASSERT_EQ(int64_t(b.image.size()), c.size);
        for (const auto& [addr, value] : c.bytes) EXPECT_EQ(b.image[size_t(addr)], value) << addr;
    }
}

struct RefusalCase {
    const char* name;
    std::string text;
    int64_t pagesize;
    HexRefusal refusal;
    int64_t line;  // of the first problem, for line_problem
    HexIssue issue;
};

TEST(HexImage, AnythingThatWouldFlashAWrongImageIsRefused) {
    const auto L = HexRefusal::line_problem;
    const std::string four = Data(0, {1, 2, 3, 4});
    const RefusalCase cases[] = {
        {"bad checksum", Lines({Data(0, {1}), BadSum(Data(1, {2})), kEnd}), 128, L, 2,
         HexIssue::bad_checksum},
        {"data cut short", Lines({four.substr(0, 13), kEnd}), 128, L, 1, HexIssue::too_short},
        {"checksum missing", Lines({four.substr(0, four.size() - 2), kEnd}), 128, L, 1,
         HexIssue::too_short},
        {"two records on one line", Lines({Data(0, {1}) + Data(1, {2}), kEnd}), 128, L, 1,
         HexIssue::too_long},
        {"text after a trailing tab", Lines({Data(0, {1}) + "\tx", kEnd}), 128, L, 1,
         HexIssue::too_long},
        {"a tab before the checksum", Lines({Data(0, {1}).insert(11, "\t"), kEnd}), 128, L, 1,
         HexIssue::bad_digit},
        {"a trailing tab where data should be", Lines({Data(0, {1, 2}).substr(0, 11) + "\t", kEnd}),
         128, L, 1, HexIssue::bad_digit},
        {"trailing blanks after a record cut short",
         Lines({Data(0, {1, 2}).substr(0, 13) + "    ", kEnd}), 128, L, 1, HexIssue::too_short},
        {"record type 06", Lines({Data(0, {1}), Rec(0, 6, {1}), kEnd}), 128, L, 2,
         HexIssue::bad_type},
        {"record type FF", Lines({Rec(0x40, 0xFF, {9}), Data(0, {1}), kEnd}), 128, L, 1,
         HexIssue::bad_type},
        {"tab indent", Lines({Data(0, {1}), "\t" + Data(1, {2}), kEnd}), 128, L, 2,
         HexIssue::not_a_record},
        {"not a hex digit", Lines({":01000000G1BE", kEnd}), 128, L, 1, HexIssue::bad_digit},
        {"segment record of one byte", Lines({Rec(0, 2, {0x10}), Data(0, {1}), kEnd}), 128, L, 1,
         HexIssue::bad_count},
        {"damaged end record", Lines({Data(0, {1}), ":00000001FE"}), 128, L, 2,
         HexIssue::bad_checksum},
        {"CR alone ends a line",
         Data(0, {1}) + "\r" + Data(1, {1}) + "\r" + BadSum(Data(2, {1})) + "\r" + kEnd, 128, L, 3,
         HexIssue::bad_checksum},
        {"CR LF counts once", Data(0, {1}) + "\r\n\r\n" + "\t" + Data(1, {1}) + "\r\n" + kEnd, 128,
         L, 3, HexIssue::not_a_record},
        {"first problem named", Lines({"x" + Data(1, {1}), BadSum(Data(0, {1})), kEnd}), 128, L, 1,
         HexIssue::not_a_record},
        {"no end record", Lines({Data(0, {1})}), 128, HexRefusal::no_end_record, 0, {}},
        {"empty file", "", 128, HexRefusal::no_end_record, 0, {}},
        {"only an end record", Lines({kEnd}), 128, HexRefusal::no_data, 0, {}},
        {"empty data record", Lines({Data(0, {}), kEnd}), 128, HexRefusal::no_data, 0, {}},
        {"above 128 KiB",
         Lines({Segment(0x2000), Data(0, {1}), kEnd}),
         128,
         HexRefusal::too_large,
         0,
         {}},
        {"beyond the buffer",
         Lines({Linear(0x10), Data(0, {1}), kEnd}),
         128,
         HexRefusal::too_large,
         0,
         {}},
        {"partly beyond the buffer",
         Lines({Linear(7), Data(0xFFF0, Bytes(32, 1)), kEnd}),
         128,
         HexRefusal::too_large,
         0,
         {}},
        {"page size 100", Lines({Data(0, {1}), kEnd}), 100, HexRefusal::bad_page_size, 0, {}},
        {"page size 0", Lines({Data(0, {1}), kEnd}), 0, HexRefusal::bad_page_size, 0, {}},
        {"page size -128", Lines({Data(0, {1}), kEnd}), -128, HexRefusal::bad_page_size, 0, {}},
        {"page size 32", Lines({Data(0, {1}), kEnd}), 32, HexRefusal::bad_page_size, 0, {}},
        {"page size 1024", Lines({Data(0, {1}), kEnd}), 1024, HexRefusal::bad_page_size, 0, {}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HexImageBuild b = BuildFlashImage(AsBytes(c.text), c.pagesize);
        EXPECT_EQ(b.refusal, c.refusal);
        EXPECT_TRUE(b.image.empty());
        if (c.refusal == HexRefusal::line_problem) {
            ASSERT_FALSE(b.scan.problems.empty());
            EXPECT_EQ(b.scan.problems.front().line, c.line);
            EXPECT_EQ(b.scan.problems.front().issue, c.issue);
        }
    }
}

TEST(HexImage, TooLargeReportsTheLengthItWouldHave) {
    EXPECT_EQ(BuildFlashImage(AsBytes(Lines({Segment(0x2000), Data(0, {1}), kEnd})), 128).size,
              0x20080);
    EXPECT_EQ(BuildFlashImage(AsBytes(Lines({Linear(0x10), Data(0, {1}), kEnd})), 256).size,
              0x100100);
}

// Lines that hold no record at all are skipped; a line whose record does not
// start it is refused, for skipping it would lose that record's data.
struct LineCase {
    const char* name;
    std::string line;
    bool skipped;
};

TEST(HexLines, ALineWithoutAColonIsSkippedAndARecordOutOfPlaceIsRefused) {
    const LineCase cases[] = {
        {"empty", "", true},
        {"blanks", "   ", true},
        {"tabs and blanks", "\t \t", true},
        {"a hash comment", "# firmware 1.2 for the greenhouse", true},
        {"a semicolon comment", "; built 2026-03-14", true},
        {"a slash comment", "// generated, do not edit", true},
        {"a tab-indented note", "\tsee the README", true},
        {"text with UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         true},
        {"a control character", "\x1A", true},
        // Hex digits without the colon: no record by the rules, so skipped too.
        {"a record that lost its colon", Data(0x40, {9}).substr(1), true},
        {"a tab before the colon", "\t" + Data(0x40, {9}), false},
        {"blanks and a tab before the colon", "  \t" + Data(0x40, {9}), false},
        {"text before the colon", "x" + Data(0x40, {9}), false},
        {"a lone colon after a tab", "\t:", false},
        // Which part of such a line is a record cannot be told: it is refused.
        {"a comment that holds a colon", "# built: 2026-03-14", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Lines({Data(0, {1, 2}), c.line, Data(2, {3}), kEnd});
        const HexImageBuild b = BuildFlashImage(AsBytes(text), 128);
        if (c.skipped) {
            ASSERT_EQ(b.refusal, HexRefusal::none);
            EXPECT_EQ(Bytes(b.image.begin(), b.image.begin() + 4), (Bytes{1, 2, 3, 0xFF}));
            EXPECT_EQ(b.image[0x40], 0xFF);
            EXPECT_EQ(b.scan.data_records, 2);
        } else {
            EXPECT_EQ(b.refusal, HexRefusal::line_problem);
            EXPECT_TRUE(b.image.empty());
            ASSERT_EQ(b.scan.problem_count, 1);
            EXPECT_EQ(b.scan.problems[0].line, 2);
            EXPECT_EQ(b.scan.problems[0].issue, HexIssue::not_a_record);
        }
    }
}

TEST(HexLines, AFileOfSkippedLinesAloneHoldsNoDataAndIsRefused) {
    const std::string notes = Lines({"# nothing here yet", "", "; still nothing"});
    EXPECT_EQ(BuildFlashImage(AsBytes(notes + Lines({kEnd})), 128).refusal, HexRefusal::no_data);
    EXPECT_EQ(BuildFlashImage(AsBytes(notes), 128).refusal, HexRefusal::no_end_record);
    // Its only record had lost its colon: nothing is left to write.
    EXPECT_EQ(BuildFlashImage(AsBytes(Lines({Data(0, {1}).substr(1), kEnd})), 128).refusal,
              HexRefusal::no_data);
}

struct Scanned {
    Bytes buffer = Bytes(size_t(kHexBufferBytes));
    HexScan scan;
    explicit Scanned(const std::string& text) { scan = ScanHexRecords(AsBytes(text), buffer); }
};

// Show-HEX reads damaged files by the lenient rules and only warns.
TEST(HexScan, DamagedRecordsStillLoadByTheLenientRulesAndAreListed) {
    {
        SCOPED_TRACE("a short line stores 00 for its missing bytes");
        Scanned s(Lines({":0400000041", kEnd}));
        EXPECT_EQ(Bytes(s.buffer.begin(), s.buffer.begin() + 5), (Bytes{0x41, 0, 0, 0, 0xFF}));
        EXPECT_EQ(s.scan.highest, 3);
        ASSERT_EQ(s.scan.problem_count, 1);
        EXPECT_EQ(s.scan.problems[0].issue, HexIssue::too_short);
    }
    {
        SCOPED_TRACE("a field with one character left reads that digit");
        Scanned s(":010000004");
        EXPECT_EQ(s.buffer[0], 0x04);
    }
    {
        SCOPED_TRACE("hex fields stop at the first other character");
        Scanned s(Lines({":02000000G11GBE"}));
        EXPECT_EQ(s.buffer[0], 0x00);
        EXPECT_EQ(s.buffer[1], 0x01);
        EXPECT_EQ(s.scan.problems[0].issue, HexIssue::bad_digit);
    }
    {
        SCOPED_TRACE("a wrong checksum stores, a tab indent is skipped");
        Scanned s(Lines({BadSum(Data(0, {0x33})), "\t" + Data(1, {0x44}), kEnd}));
        EXPECT_EQ(s.buffer[0], 0x33);
        EXPECT_EQ(s.buffer[1], 0xFF);
        ASSERT_EQ(s.scan.problems.size(), 2u);
        EXPECT_EQ(s.scan.problems[0].line, 1);
        EXPECT_EQ(s.scan.problems[1].line, 2);
        EXPECT_EQ(s.scan.problems[1].issue, HexIssue::not_a_record);
        EXPECT_TRUE(s.scan.end_record);
    }
}

TEST(HexScan, TracksTheFilledRangeAndWhatFallsOffTheBuffer) {
    {
        SCOPED_TRACE("range");
        Scanned s(Lines({Data(0x105, {1}), Data(0x1F0, Bytes(16, 2)), kEnd}));
        EXPECT_EQ(s.scan.lowest, 0x105);
        EXPECT_EQ(s.scan.highest, 0x1FF);
        EXPECT_EQ(s.scan.stored, 17);
        EXPECT_EQ(s.scan.data_records, 2);
    }
    {
        SCOPED_TRACE("no data");
        Scanned s("no colon anywhere\n");
        EXPECT_EQ(s.scan.lowest, kHexBufferBytes);
        EXPECT_EQ(s.scan.highest, 0);
        EXPECT_EQ(s.scan.stored, 0);
        EXPECT_FALSE(s.scan.end_record);
    }
    {
        SCOPED_TRACE("one byte at address 0");
        Scanned s(Lines({Data(0, {0}), kEnd}));
        EXPECT_EQ(s.scan.lowest, 0);
        EXPECT_EQ(s.scan.highest, 0);
        EXPECT_EQ(s.scan.stored, 1);
    }
    {
        SCOPED_TRACE("the top 16 bytes of the buffer, the rest dropped");
        Bytes data(32);
        for (int i = 0; i < 32; ++i) data[size_t(i)] = uint8_t(i);
        Scanned s(Lines({Linear(7), Data(0xFFF0, data), kEnd}));
        EXPECT_EQ(s.buffer[0x7FFF0], 0);
        EXPECT_EQ(s.buffer[0x7FFFF], 15);
        EXPECT_EQ(s.scan.highest, 0x7FFFF);
        EXPECT_EQ(s.scan.stored, 16);
        EXPECT_EQ(s.scan.dropped, 16);
        EXPECT_EQ(s.scan.top, 0x8000F);
    }
    {
        SCOPED_TRACE("segment 0x1000 and linear 1 together");
        Scanned s(Lines({Segment(0x1000), Linear(1), Data(0, {0x5A}), kEnd}));
        EXPECT_EQ(s.buffer[0x20000], 0x5A);
    }
}

TEST(HexScan, FillsAnyBufferAndNeverWritesPastIt) {
    Bytes buffer(18, 0x00);
    const HexScan s = ScanHexRecords(AsBytes(Lines({Data(8, Bytes(16, 0x11)), kEnd})),
                                     std::span<uint8_t>(buffer).first(16));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 8), Bytes(8, 0xFF));
    EXPECT_EQ(Bytes(buffer.begin() + 8, buffer.begin() + 16), Bytes(8, 0x11));
    EXPECT_EQ(buffer[16], 0x00);
    EXPECT_EQ(s.stored, 8);
    EXPECT_EQ(s.dropped, 8);
    EXPECT_EQ(s.highest, 15);
}

TEST(HexScan, KeepsTheFirstHundredProblemsAndCountsAll) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "garbage:\n";
    Scanned s(text);
    EXPECT_EQ(s.scan.problem_count, 300);
    ASSERT_EQ(s.scan.problems.size(), 100u);
    EXPECT_EQ(s.scan.problems.front().line, 1);
    EXPECT_EQ(s.scan.problems.back().line, 100);
}

TEST(HexPageSize, OnlyPowersOfTwoFrom64To512) {
    for (int64_t p : {64, 128, 256, 512}) EXPECT_TRUE(IsValidPageSize(p)) << p;
    for (int64_t p : {0, -64, 1, 32, 63, 96, 100, 384, 511, 1024})
        EXPECT_FALSE(IsValidPageSize(p)) << p;
    EXPECT_EQ(RoundUpToPages(0, 128), 128);
    EXPECT_EQ(RoundUpToPages(127, 128), 128);
    EXPECT_EQ(RoundUpToPages(128, 128), 256);
}

}  // namespace
}  // namespace velko
