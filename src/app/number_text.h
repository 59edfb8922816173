// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// Numbers as Velko's messages print them: decimal, and hex in capitals
// without a prefix (the messages put "$" or "0x" before it themselves).
inline QString N(int64_t v) {
    return QString::number(v);
}
inline QString Hex(int64_t v) {
    return QString::number(quint64(v), 16).toUpper();
}

}  // namespace velko
