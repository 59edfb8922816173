// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace velko {

// "COM n" as the user sees it, mapped to a Linux device:
// COM1-32 ttyUSB0-31, COM33-64 ttyACM0-31, COM65-96 ttyS0-31, COM97-128 rfcomm0-31.
// An entry of 'overrides' (settings "portN = /path") wins over the map.
QString DevicePathForCom(int64_t n, const std::map<int64_t, QString>& overrides);

// The COM number of a device name such as "ttyACM0" or "/dev/ttyACM0"; 0 if none.
int64_t ComForDevice(const QString& device);

// The highest COM number the fixed map gives a device.
constexpr int64_t kLastFixedCom = 128;

// The numbers of the fixed map's driver range that COM n belongs to (COM1-32
// for COM5); first 0 when n has no fixed device.
struct ComRange {
    int64_t first = 0;
    int64_t last = 0;
};
ComRange FixedRangeOf(int64_t n);

}  // namespace velko
