// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "flash/chips.h"

namespace velko {
namespace {

// Holds the chip lookup, the image check and the bootloader search to tables of inputs and
// expected results, with no port or board involved. A three-byte signature goes through FindChip,
// and its result, whether it names a chip or not, then steers the check of the image and the
// search for the bootloader's first byte. Each test puts its case in the trace, so a failure tells
// which row it came from. The texts are compared whole, so a reworded message has to be changed
// here as well.
struct SignatureCase {
    StkSignature sig;
    QString line;
};

TEST(Chips, EachSignatureOfTheTableNamesItsChip) {
    const SignatureCase cases[] = {
        {{0x1E, 0x94, 0x06}, "STK: ATmega168, 16384 bytes flash, 128-byte pages"},
        {{0x1E, 0x94, 0x0B}, "STK: ATmega168P, 16384 bytes flash, 128-byte pages"},
        {{0x1E, 0x95, 0x14}, "STK: ATmega328, 32768 bytes flash, 128-byte pages"},
        {{0x1E, 0x95, 0x0F}, "STK: ATmega328P, 32768 bytes flash, 128-byte pages"},
        {{0x1E, 0x95, 0x16}, "STK: ATmega328PB, 32768 bytes flash, 128-byte pages"},
        // An ATmega2560, the extended bootloader's letters, a byte that did not
        // arrive, and a 328P signature with its bytes turned round.
        {{0x1E, 0x98, 0x01},
         "WARNING: Unknown chip, image checked against the 32768 bytes flash SET_DEVICE announces"},
        {{'T', 'P', 'X'},
         "WARNING: Unknown chip, image checked against the 32768 bytes flash SET_DEVICE announces"},
        {{0x1E, 0x95, -1},
         "WARNING: Unknown chip, image checked against the 32768 bytes flash SET_DEVICE announces"},
        {{0x0F, 0x95, 0x1E},
         "WARNING: Unknown chip, image checked against the 32768 bytes flash SET_DEVICE announces"},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(SignatureChipLine(c.sig), c.line);
    }
    // Compares addresses, not contents: FindChip must return the entry in the very table
    // KnownChips gives out, not a copy. Two entries with the same signature would fail here too,
    // since one lookup cannot return both.
    for (const Chip& chip : KnownChips()) {
        SCOPED_TRACE(chip.name);
        EXPECT_EQ(FindChip(chip.signature), &chip);
    }
}

struct ImageCase {
    const char* name;
    StkSignature sig;
    // Counts whole pages, while 'highest' follows the data itself. One byte at $3E00 (15872) needs
    // 125 pages of 128, so that case has 16000 here.
    int64_t image_bytes;
    int64_t highest;  // the last byte address the HEX file's data reaches
    int64_t pagesize;
    QString refusal;  // empty: the upload may go on
};

TEST(Chips, AnImageMustFitTheChipThatAnswered) {
    const StkSignature m168{0x1E, 0x94, 0x06}, m328p{0x1E, 0x95, 0x0F}, m328pb{0x1E, 0x95, 0x16};
    const StkSignature unknown{0x1E, 0x98, 0x01}, tpx{'T', 'P', 'X'}, cut_off{0x1E, 0x95, -1};
    // The ATmega168 keeps its last 512 bytes for the bootloader: 16384 - 512 = 15872, so $3DFF
    // passes and $3E00 does not. The 328P image on a 168 breaks both the size limit and the
    // bootloader limit, and the size message is the one expected. With an unknown signature the
    // page size is not compared, and data may reach $7FFF.
    const ImageCase cases[] = {
        {"328P up to its bootloader", m328p, 32256, 0x7DFF, 128, ""},
        {"328P one page over", m328p, 32896, 0x807F, 128,
         "ERROR: Image of 32896 bytes exceeds the ATmega328P's flash of 32768 bytes!"},
        {"328PB up to its bootloader", m328pb, 32256, 0x7DFF, 128, ""},
        {"168 up to its bootloader", m168, 15872, 0x3DFF, 128, ""},
        {"168 with one byte in its bootloader", m168, 16000, 0x3E00, 128,
         "ERROR: HEX data up to $3E00 overwrites the ATmega168's bootloader: max 15872 bytes (up "
         "to $3DFF)!"},
        {"168 filled", m168, 16384, 0x3FFF, 128,
         "ERROR: HEX data up to $3FFF overwrites the ATmega168's bootloader: max 15872 bytes (up "
         "to $3DFF)!"},
        {"168 with a 328P image", m168, 30720, 0x77FF, 128,
         "ERROR: Image of 30720 bytes exceeds the ATmega168's flash of 16384 bytes!"},
        {"328P in pages of 64", m328p, 1024, 1000, 64,
         "ERROR: PageSize=64 does not match the ATmega328P's page size 128!"},
        {"328P in pages of 256", m328p, 1024, 1000, 256,
         "ERROR: PageSize=256 does not match the ATmega328P's page size 128!"},
        {"168 in pages of 256", m168, 1024, 1000, 256,
         "ERROR: PageSize=256 does not match the ATmega168's page size 128!"},
        {"unknown within the announced flash, any page size", unknown, 32768, 0x7FFF, 256, ""},
        {"unknown beyond the announced flash", unknown, 32768 + 256, 0x80FF, 256,
         "ERROR: Image of 33024 bytes exceeds the 32768 bytes flash SET_DEVICE announces!"},
        {"the extended bootloader takes the settings' page size", tpx, 1024, 1000, 256, ""},
        {"a signature cut off judges nothing but the announced flash", cut_off, 1024, 1000, 64, ""},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChipCheck check =
            CheckImageForChip(FindChip(c.sig), c.image_bytes, c.highest, c.pagesize);
        EXPECT_EQ(check.ok, c.refusal.isEmpty());
        EXPECT_EQ(check.message, c.refusal);
    }
}

// The flash as the bootloader read it, with 'count' bytes of code from each
// of 'at'; the rest erased.
std::vector<uint8_t> FlashWith(size_t size, std::initializer_list<std::pair<int64_t, size_t>> at) {
    std::vector<uint8_t> flash(size, 0xFF);
    // The values run from 0x0C to 0x12, so no code byte looks erased. Nothing checks the bounds:
    // each start plus its count must stay within 'size', as one byte at 0x7800 just does in a
    // flash of 0x7801.
    for (const auto& [from, count] : at)
        for (size_t i = 0; i < count; ++i) flash[size_t(from) + i] = uint8_t(0x0C + i % 7);
    return flash;
}

struct BootCase {
    const char* name;
    StkSignature sig;
    std::vector<uint8_t> flash;
    int64_t boot;
};

// Two starts are possible: 2048 or 512 bytes below the end of the flash, so $7800 or $7E00 with
// 32768 bytes, $3800 or $3E00 with 16384. The rows expect the lower one just where its first byte
// is programmed, the last 512 bytes are erased and the flash was read in full. Code in the top 512
// bytes, a gap at $7800 or a short read gives the upper one.
TEST(Chips, TheBootloaderIsFoundWhereItsCodeIs) {
    const StkSignature m168{0x1E, 0x94, 0x06}, m328p{0x1E, 0x95, 0x0F}, unknown{0x1E, 0x98, 0x01};
    const BootCase cases[] = {
        {"512 bytes at $7E00", m328p, FlashWith(32768, {{0, 900}, {0x7E00, 500}}), 0x7E00},
        // The older bootloader: 0x7800 to 0x7DC7, the last 512 bytes empty.
        {"2 KiB at $7800", m328p, FlashWith(32768, {{0, 900}, {0x7800, 0x5C8}}), 0x7800},
        {"2 KiB with only its last word at the top", m328p,
         FlashWith(32768, {{0x7800, 2}, {0x7FFE, 2}}), 0x7E00},
        // A sketch that reaches into the older bootloader's space, on a board
        // with the 512-byte one: all of it is the sketch's.
        {"a sketch up to $7DFF", m328p, FlashWith(32768, {{0, 0x7E00}, {0x7E00, 500}}), 0x7E00},
        {"code above $7800 but not at its start", m328p,
         FlashWith(32768, {{0, 900}, {0x7802, 1000}}), 0x7E00},
        {"nothing in either section", m328p, FlashWith(32768, {{0, 900}}), 0x7E00},
        {"168: 2 KiB at $3800", m168, FlashWith(16384, {{0, 900}, {0x3800, 0x5C8}}), 0x3800},
        {"168: 512 bytes at $3E00", m168, FlashWith(16384, {{0x3800, 16}, {0x3E00, 500}}), 0x3E00},
        {"unknown chip: 2 KiB below the announced flash", unknown,
         FlashWith(32768, {{0x7800, 0x5C8}}), 0x7800},
        {"a flash shorter than the chip's", m328p, FlashWith(0x7801, {{0x7800, 1}}), 0x7E00},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BootloaderStartIn(FindChip(c.sig), c.flash), c.boot);
    }
}

}  // namespace
}  // namespace velko
