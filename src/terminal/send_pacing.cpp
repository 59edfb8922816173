// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/send_pacing.h"

#include <algorithm>

namespace velko {

namespace {
constexpr int64_t kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr int64_t kTickMs = 50;       // the poll timer hands a file over piece by piece
}  // namespace

int64_t FilePace(int64_t sendpace, int64_t baud) {
    if (sendpace > 0) return sendpace;
    return std::max<int64_t>(1, baud / kBitsPerByte);
}

int64_t PacedBytes(int64_t pace, int64_t elapsed_ms) {
    const int64_t first = std::max<int64_t>(1, pace * kTickMs / 1000);
    return first + pace * std::max<int64_t>(0, elapsed_ms) / 1000;
}

qsizetype FirstLineLength(QByteArrayView bytes, bool more) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return i + 1;
        if (bytes[i] != '\r') continue;
        if (i + 1 < bytes.size()) return bytes[i + 1] == '\n' ? i + 2 : i + 1;
        return more ? 0 : i + 1;
    }
    return 0;
}

}  // namespace velko
