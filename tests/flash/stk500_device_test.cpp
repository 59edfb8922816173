#include <gtest/gtest.h>

#include "flash/stk500_device.h"

namespace velko {
namespace {

struct DeviceCase {
    const char* name;
    StkSignature sig;
    int64_t extended_mode;
    int64_t image_bytes;
    int64_t pagesize;
    QString refusal;  // empty: the upload may go on
};

TEST(DeviceLimits, TheNanoTakesAtMost32KiBIn128BytePages) {
    const StkSignature nano = kAtmega328pSignature;
    const DeviceCase cases[] = {
        {"fills the flash", nano, 0, 32768, 128, ""},
        {"one page too many", nano, 0, 32768 + 128, 128,
         "ERROR: Image of 32896 bytes exceeds the flash of 32768 bytes!"},
        {"pages of 64", nano, 0, 1024, 64,
         "ERROR: PageSize=64 does not match the device's page size 128!"},
        {"pages of 256", nano, 0, 1024, 256,
         "ERROR: PageSize=256 does not match the device's page size 128!"},
        {"extended bootloader takes the setting", nano, 1, 65536, 256, ""},
        {"another chip is not judged", {0x1E, 0x98, 0x01}, 0, 131072, 256, ""},
        {"a signature that did not arrive", {0x1E, 0x95, -1}, 0, 65536, 64, ""},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckImageForDevice(c.sig, c.extended_mode, c.image_bytes, c.pagesize),
                  c.refusal);
    }
    const auto geometry = KnownDevice(nano, 0);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->flash_bytes, 32768);
    EXPECT_EQ(geometry->page_bytes, 128);
    EXPECT_FALSE(KnownDevice(nano, 1).has_value());
}

}  // namespace
}  // namespace velko
