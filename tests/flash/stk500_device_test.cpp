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

struct DeviceCase {
    const char* name;
    StkSignature sig;
    int64_t extended_mode;
    int64_t pagesize;
    QString refusal;  // empty: the upload may go on
};

TEST(DeviceLimits, TheNanoTakes128BytePages) {
    const StkSignature nano = kAtmega328pSignature;
    const DeviceCase cases[] = {
        {"pages of 128", nano, 0, 128, ""},
        {"pages of 64", nano, 0, 64,
         "ERROR: PageSize=64 does not match the device's page size 128!"},
        {"pages of 256", nano, 0, 256,
         "ERROR: PageSize=256 does not match the device's page size 128!"},
        {"extended bootloader takes the setting", nano, 1, 256, ""},
        {"another chip is not judged", {0x1E, 0x98, 0x01}, 0, 256, ""},
        {"a signature that did not arrive", {0x1E, 0x95, -1}, 0, 64, ""},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckImageForDevice(c.sig, c.extended_mode, c.pagesize), c.refusal);
    }
    const auto geometry = KnownDevice(nano, 0);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->flash_bytes, 32768);
    EXPECT_EQ(geometry->page_bytes, 128);
    EXPECT_FALSE(KnownDevice(nano, 1).has_value());
}

}  // namespace
}  // namespace velko
