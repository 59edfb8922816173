// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/hex_dump.h"

#include <algorithm>

namespace velko {

namespace {
const char kHexDigits[] = "0123456789ABCDEF";
const QChar kPlaceholder(0x00B7);  // middle dot: a byte with no printable character
}  // namespace

QString HexAddress(int64_t address) {
    return QString::number(address, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

QString HexDumpText(const QString& data, int64_t first, int64_t last, int64_t base) {
    QString out;
    const int64_t len = data.size();
    first = std::max<int64_t>(first, 0);
    last = std::min(last, LineCount(len) - 1);
    if (last < first) return out;
    out.reserve(qsizetype((last - first + 1) * 80));
    for (int64_t line = first; line <= last; ++line) {
        const int64_t f = line * kHexLineBytes;
        const int64_t n = std::min(kHexLineBytes, len - f);
        out += HexAddress(base + f);
        out += QLatin1String("    ");
        for (int64_t i = 0; i < kHexLineBytes; ++i) {
            if (i < n) {
                const int b = ViewByte(data[qsizetype(f + i)]);
                out += QLatin1Char(kHexDigits[b >> 4]);
                out += QLatin1Char(kHexDigits[b & 15]);
                out += QLatin1Char(' ');
            } else {
                out += QLatin1String("   ");
            }
        }
        out += QLatin1String("   ");
        for (int64_t i = 0; i < n; ++i) {
            const int b = ViewByte(data[qsizetype(f + i)]);
            out += Printable(b) ? QChar(b) : kPlaceholder;
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

const QString& ActiveViewText(const AppState& s) {
    static const QString kNone;
    if (s.hexview_mode) return s.RxText;
    if (s.showhex_mode) return s.FlashViewText;
    if (s.hexascii_mode) return s.TrafficText;
    return kNone;
}

int64_t ActiveViewBase(const AppState& s) {
    return s.showhex_mode ? s.FlashViewBase : 0;
}

QString SelectedHexDump(const AppState& s) {
    if (s.sel_start == -1) return {};
    return HexDumpText(ActiveViewText(s), std::min(s.sel_start, s.sel_end),
                       std::max(s.sel_start, s.sel_end), ActiveViewBase(s));
}

}  // namespace velko
