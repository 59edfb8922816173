// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/com_map.h"

#include <array>

namespace velko {

namespace {
struct Range {
    const char* name;
    int64_t first_com;
};
constexpr int kPerRange = 32;  // device numbers per driver; more adapters of one kind are rare
constexpr std::array<Range, 4> kRanges{
    {{"ttyUSB", 1}, {"ttyACM", 33}, {"ttyS", 65}, {"rfcomm", 97}}};
static_assert(kRanges.back().first_com + kPerRange - 1 == kLastFixedCom);
}  // namespace

QString DevicePathForCom(int64_t n, const std::map<int64_t, QString>& overrides) {
    if (auto it = overrides.find(n); it != overrides.end()) return it->second;
    for (const Range& r : kRanges) {
        if (n >= r.first_com && n < r.first_com + kPerRange)
            return QStringLiteral("/dev/") + r.name + QString::number(n - r.first_com);
    }
    return {};
}

int64_t ComForDevice(const QString& device) {
    const QString base = device.section('/', -1);
    for (const Range& r : kRanges) {
        const QString prefix = QString::fromLatin1(r.name);
        if (!base.startsWith(prefix)) continue;
        const QStringView digits = QStringView(base).mid(prefix.size());
        bool ok = false;
        const int idx = digits.toInt(&ok);
        if (ok && idx >= 0 && idx < kPerRange && digits == QString::number(idx))
            return r.first_com + idx;
    }
    return 0;
}

ComRange FixedRangeOf(int64_t n) {
    for (const Range& r : kRanges) {
        if (n >= r.first_com && n < r.first_com + kPerRange)
            return {r.first_com, r.first_com + kPerRange - 1};
    }
    return {};
}

}  // namespace velko
