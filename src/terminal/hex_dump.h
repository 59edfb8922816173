// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

#include "app/app_state.h"

namespace velko {

constexpr int64_t kHexLineBytes = 16;

// The byte a view character stands for. The view texts hold one character per
// byte; a character above 255 (a hand-edited buffer file) shows as '?'.
inline int ViewByte(QChar c) {
    const int v = c.unicode();
    return v <= 0xFF ? v : '?';
}
inline bool Printable(int byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

// Number of 16-byte lines of 'len' bytes.
inline int64_t LineCount(int64_t len) {
    return (len + kHexLineBytes - 1) / kHexLineBytes;
}

// "0001F0": upper-case hex, at least six digits.
QString HexAddress(int64_t address);

// The clipboard hex dump of lines 'first' to 'last' of 'data'; lines before the
// start or past the end of the data are left out.
QString HexDumpText(const QString& data, int64_t first, int64_t last, int64_t base);

// The data of the active view (empty when no hex mode is on) and its address base.
const QString& ActiveViewText(const AppState& s);
int64_t ActiveViewBase(const AppState& s);
// The clipboard text of the lines selected in the active view; empty when none are.
QString SelectedHexDump(const AppState& s);

}  // namespace velko
