// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "flash/hex_records.h"
#include "flash/hex_writer.h"
#include "support/fixture.h"

namespace velko {
namespace {

using Bytes = std::vector<uint8_t>;

std::span<const uint8_t> AsBytes(const QByteArray& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), size_t(text.size())};
}

// 'size' bytes of 0xFF with 'fill' bytes of a pattern at each of 'at'.
Bytes Image(int64_t size, std::initializer_list<int64_t> at, int64_t fill = 1) {
    Bytes image(size_t(size), 0xFF);
    std::mt19937 random{unsigned(size)};
    for (int64_t a : at)
        for (int64_t i = a; i < a + fill && i < size; ++i)
            image[size_t(i)] = uint8_t(random() % 255);
    return image;
}

struct DumpCase {
    const char* name;
    Bytes image;
    int64_t pagesize;
    int64_t kept;  // bytes the dump holds
};

TEST(HexWriter, ADumpLoadsBackToTheFlashItCameFrom) {
    Bytes full(32768);
    std::mt19937 random(7);
    for (uint8_t& b : full) b = uint8_t(random());
    const DumpCase cases[] = {
        {"one byte at 0", Image(32768, {0}), 128, 128},
        {"a program with erased pages inside", Image(32768, {0, 4096}, 300), 128, 4096 + 384},
        {"data in the last byte of a page", Image(32768, {255}), 128, 256},
        {"data in the first byte of a page", Image(32768, {256}), 128, 384},
        {"pages of 64", Image(32768, {200}), 64, 256},
        {"pages of 512", Image(32768, {200}), 512, 512},
        {"the whole flash", full, 128, 32768},
        {"a bootloader at the top", Image(32768, {0x7E00}, 512), 128, 32768},
        {"above 64 KiB", Image(131072, {0, 0xFFF0, 0x1FF00}, 40), 256, 131072},
        {"a flash shorter than its last page", Image(100, {99}), 128, 100},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = FlashHexText(c.image, c.pagesize);
        ASSERT_EQ(DumpLength(c.image, c.pagesize), c.kept);
        const HexImageBuild back = BuildFlashImage(AsBytes(text), c.pagesize);
        ASSERT_EQ(back.refusal, HexRefusal::none);
        Bytes expected(c.image.begin(), c.image.begin() + c.kept);
        expected.resize(size_t(RoundUpToPages(c.kept - 1, c.pagesize)), 0xFF);
        EXPECT_EQ(back.image, expected);
        // One extended address record for each 64 KiB block above the first.
        EXPECT_EQ(text.count(":02000004"), (c.kept - 1) / 65536);
        EXPECT_EQ(text.count("\r\n"), text.count(':'));
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    }
}

TEST(HexWriter, AnErasedFlashGivesOnlyTheEndRecord) {
    const Bytes erased(32768, 0xFF);
    EXPECT_EQ(DumpLength(erased, 128), 0);
    EXPECT_EQ(FlashHexText(erased, 128), ":00000001FF\r\n");
    EXPECT_EQ(FlashHexText({}, 128), ":00000001FF\r\n");
}

TEST(HexWriter, WritesTheRecordsAnIndependentConverterWrites) {
    const QByteArray bin = FixtureBytes("hex/dump_blink.bin");
    Bytes flash(bin.begin(), bin.end());
    flash.resize(1024, 0xFF);  // erased pages above the data, left out of the dump
    EXPECT_EQ(FlashHexText(flash, 128), FixtureBytes("hex/dump_blink.hex"));
}

}  // namespace
}  // namespace velko
