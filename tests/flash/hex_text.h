// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace velko {

// One Intel HEX record line with a correct checksum, without a line end.
inline std::string Rec(int address, int type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> fields{uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address),
                                uint8_t(type)};
    fields.insert(fields.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : fields) sum += b;
    fields.push_back(uint8_t(-sum));
    std::string line = ":";
    char hex[3];
    for (uint8_t b : fields) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line;
}

inline std::string Data(int address, const std::vector<uint8_t>& data) {
    return Rec(address, 0, data);
}
inline std::string Segment(int value) {
    return Rec(0, 2, {uint8_t(value >> 8), uint8_t(value)});
}
inline std::string Linear(int value) {
    return Rec(0, 4, {uint8_t(value >> 8), uint8_t(value)});
}
inline const std::string kEnd = ":00000001FF";

inline std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace velko
