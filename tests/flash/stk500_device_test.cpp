// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "flash/stk500_device.h"

namespace velko {
namespace {

struct BoardCase {
    const char* name;
    int64_t image_bytes;
    int64_t highest;
    QString refusal;  // empty: the upload may go on
    bool old_bootloader;
};

// Judged on the image alone, before the board is touched.
TEST(BoardLimits, AnImageMustEndBelowTheBootloaderOfA32KiBFlash) {
    const QString boot =
        "ERROR: HEX data up to $%1 overwrites the bootloader: max 32256 bytes "
        "(up to $7DFF)!";
    const BoardCase cases[] = {
        {"a small sketch", 1024, 1000, "", false},
        {"ends just below the older bootloader", 30720, 0x77FF, "", false},
        {"reaches the older bootloader", 30848, 0x7800, "", true},
        {"ends just below the bootloader", 32256, 0x7DFF, "", true},
        {"first byte of the bootloader", 32384, 0x7E00, boot.arg("7E00"), false},
        {"last byte of the flash", 32768, 0x7FFF, boot.arg("7FFF"), false},
        {"one page beyond the flash", 32768 + 128, 0x8000,
         "ERROR: Image of 32896 bytes exceeds the flash of 32768 bytes!", false},
        {"far beyond it", 131072, 0x1FFFF,
         "ERROR: Image of 131072 bytes exceeds the flash of 32768 bytes!", false},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckImageForBoard(c.image_bytes, c.highest), c.refusal);
        EXPECT_EQ(ReachesOldBootloader(c.highest), c.old_bootloader);
    }
    EXPECT_EQ(kAnnouncedFlashBytes, 32768);  // what SET_DEVICE tells the bootloader
}

}  // namespace
}  // namespace velko
