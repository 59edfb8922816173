// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/com_map.h"

#include <gtest/gtest.h>

namespace velko {
namespace {

// Both ends and one inside of every range, and the numbers just outside.
struct MapCase {
    int64_t com;
    const char* path;  // "" where COM n has no fixed device
};
const MapCase kMap[] = {
    {0, ""},
    {1, "/dev/ttyUSB0"},
    {2, "/dev/ttyUSB1"},
    {32, "/dev/ttyUSB31"},
    {33, "/dev/ttyACM0"},
    {40, "/dev/ttyACM7"},
    {64, "/dev/ttyACM31"},
    {65, "/dev/ttyS0"},
    {96, "/dev/ttyS31"},
    {97, "/dev/rfcomm0"},
    {128, "/dev/rfcomm31"},
    {129, ""},
    {255, ""},
    {-1, ""},
};

TEST(ComMap, FixedMapRunsBothWays) {
    for (const MapCase& c : kMap) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(DevicePathForCom(c.com, {}), QString::fromLatin1(c.path));
        if (*c.path) {
            EXPECT_EQ(ComForDevice(QString::fromLatin1(c.path)), c.com);
            EXPECT_EQ(ComForDevice(QString::fromLatin1(c.path).section('/', -1)), c.com);
        }
    }
}

TEST(ComMap, NamesOutsideTheMapHaveNoNumber) {
    for (const char* name : {"", "/dev/", "ttyUSB", "ttyUSB32", "ttyACM-1", "ttyACM+1", "ttyUSB01",
                             "ttyS 1", "ttySAC0", "ttyAMA0", "ttyACM0x", "/dev/pts/3",
                             "usb-Arduino_Nano-if00", "rfcomm99999999999"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ComForDevice(QString::fromLatin1(name)), 0);
    }
}

TEST(ComMap, OverrideWinsForItsNumberOnly) {
    const std::map<int64_t, QString> overrides{{33, "/dev/pts/4"},
                                               {200, "/dev/serial/by-id/usb-Board-if00"}};
    EXPECT_EQ(DevicePathForCom(33, overrides), "/dev/pts/4");
    EXPECT_EQ(DevicePathForCom(200, overrides), "/dev/serial/by-id/usb-Board-if00");
    EXPECT_EQ(DevicePathForCom(34, overrides), "/dev/ttyACM1");
    EXPECT_EQ(DevicePathForCom(201, overrides), "");
}

}  // namespace
}  // namespace velko
