// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace velko::board {
namespace {

std::vector<uint8_t> Erased(size_t n = 32768) {
    return std::vector<uint8_t>(n, 0xFF);
}

TEST(LoadHexText, DataRecordsLandAtTheirAddresses) {
    auto flash = Erased();
    const std::string text =
        ":0400000001020304F2\r\n"
        ":020010000A0BD9\n"
        ":00000001FF\n";
    LoadResult r = LoadHexText(text, flash);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lowest, 0u);
    EXPECT_EQ(r.highest, 0x12u);
    EXPECT_EQ(flash[0], 1);
    EXPECT_EQ(flash[3], 4);
    EXPECT_EQ(flash[4], 0xFF);
    EXPECT_EQ(flash[0x10], 0x0A);
    EXPECT_EQ(flash[0x11], 0x0B);
}

TEST(LoadHexText, AddressRecordsMoveTheBase) {
    auto flash = Erased(0x20000);
    // Segment base 0x1000 (0x10000 bytes), then linear base 0x0001 (also 0x10000).
    const std::string text =
        ":020000021000EC\n"
        ":0100050042B8\n"
        ":020000040001F9\n"
        ":0100060043B6\n"
        ":04000003000000FFFA\n"  // start address: ignored
        ":00000001FF\n";
    LoadResult r = LoadHexText(text, flash);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(flash[0x10005], 0x42);
    EXPECT_EQ(flash[0x10006], 0x43);
}

TEST(LoadHexText, RefusedTextLeavesTheFlashAlone) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {":0400000001020304F2\n:0100000011EF\n", "checksum"},
        {":0400000001020304F2\n0100000011EE\n", "record mark"},
        {":0400000001020304F2\n:0500000011EE\n", "length"},
        {":04000000010G0304F2\n", "not hex"},
        {":0100000011E\n", "odd digit count"},
        {":00000001FF\n", "no data"},
        {":0400000601020304EC\n", "unknown record"},
    };
    for (const Case& c : cases) {
        auto flash = Erased(0x8000);
        LoadResult r = LoadHexText(c.text, flash);
        EXPECT_FALSE(r.ok) << c.why;
        EXPECT_FALSE(r.error.empty()) << c.why;
        EXPECT_EQ(flash, Erased(0x8000)) << c.why;
    }
}

TEST(LoadHexText, DataBeyondTheFlashIsRefused) {
    auto flash = Erased(0x8000);
    // Two bytes at 0x7FFF: the second falls off the end.
    EXPECT_FALSE(LoadHexText(":027FFF0001027D\n:00000001FF\n", flash).ok);
    EXPECT_EQ(flash[0x7FFF], 0xFF);
    EXPECT_TRUE(LoadHexText(":017FFF000180\n:00000001FF\n", flash).ok);
    EXPECT_EQ(flash[0x7FFF], 0x01);
}

TEST(FormatHex, ReadsBackToTheSameBytes) {
    std::vector<uint8_t> image(0x10020);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    const std::string hex = FormatHex(image);
    EXPECT_NE(hex.find(":020000040001F9\n"), std::string::npos) << "upper address record";
    EXPECT_EQ(hex.substr(hex.size() - 12), ":00000001FF\n");
    std::vector<uint8_t> back(image.size(), 0);
    ASSERT_TRUE(LoadHexText(hex, back).ok);
    EXPECT_EQ(back, image);
}

TEST(WriteFlashDump, RawOrHexByTheFileName) {
    char tmpl[] = "/tmp/velko-dump-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::vector<uint8_t> image(32768, 0xFF);
    image[0] = 0x0C;
    image[0x7E00] = 0x11;

    const std::string bin = dir + "/flash.bin";
    ASSERT_EQ(WriteFlashDump(bin, image), "");
    std::ifstream in(bin, std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(raw, image);

    const std::string hex = dir + "/flash.hex";
    ASSERT_EQ(WriteFlashDump(hex, image), "");
    std::vector<uint8_t> back(32768, 0);
    ASSERT_TRUE(LoadHexFile(hex, back).ok);
    EXPECT_EQ(back, image);
    EXPECT_NE(access((bin + ".part").c_str(), F_OK), 0) << "no temporary file left";

    EXPECT_NE(WriteFlashDump(dir + "/missing/flash.bin", image), "");
    unlink(bin.c_str());
    unlink(hex.c_str());
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace velko::board
