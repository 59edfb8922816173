// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hex_painter.h"

#include <QFontMetrics>

#include <algorithm>

#include "terminal/hex_dump.h"

namespace velko {

namespace {

const QColor kBackground(0x0A, 0x0A, 0x0A);
const QColor kSelected(0x2C, 0x4A, 0x6F);
const QColor kOffset(0xFF, 0x88, 0x44);
const QColor kDimHex(0x44, 0x44, 0x44);
const QColor kPrintableHex(0xFF, 0xEE, 0x00);
const QColor kOtherHex(0xFF, 0x66, 0x44);
const QColor kPrintableChar(0x88, 0xFF, 0x44);
const QColor kOtherChar(0x33, 0x44, 0x33);
const QColor kLineNumber(0x44, 0x66, 0x44);
const QColor kEmptyText(0x88, 0x88, 0x88);

constexpr int kCharWidth = 8;
constexpr int kHexX = 64;     // after the 8-character offset field
constexpr int kHexStep = 24;  // two digits and a blank
constexpr int kCharX = 480;   // (8 + 48 + 4) character cells

const char kHexDigits[] = "0123456789ABCDEF";

QString HexPair(int b) {
    const QChar pair[2] = {QLatin1Char(kHexDigits[b >> 4]), QLatin1Char(kHexDigits[b & 15])};
    return QString(pair, 2);
}

}  // namespace

void PaintHexView(QPainter& p, QSize size, const HexPaintJob& job) {
    const int w = size.width();
    const int h = size.height();
    p.fillRect(0, 0, w, h, kBackground);
    const QString& data = *job.data;
    const int64_t len = data.size();
    if (len == 0) {
        if (!job.empty_text.isEmpty()) {
            p.setFont(job.font);
            p.setPen(kEmptyText);
            p.drawText(QRect(4, 4, std::max(0, w - 4), std::max(0, h - 4)),
                       Qt::AlignLeft | Qt::AlignTop, job.empty_text);
        }
        return;
    }
    p.setFont(job.font);
    const QFontMetrics fm(job.font);
    const int baseline = (kHexRowHeight + fm.ascent() - fm.descent()) / 2;
    const int64_t rows = h / kHexRowHeight;
    const int64_t s = std::min(job.sel_start, job.sel_end);
    const int64_t e = std::max(job.sel_start, job.sel_end);
    const bool any_selected = job.sel_start != -1 && s != -1;
    const int64_t top = std::max<int64_t>(0, job.top);
    const QString placeholder(QChar(0x00B7));

    for (int64_t r = 0; r <= rows && kHexRowHeight * r < h; ++r) {
        const int64_t line = top + r;
        const int64_t f = line * kHexLineBytes;
        if (f >= len) break;
        const int y = int(kHexRowHeight * r);
        const int ty = y + baseline;
        if (any_selected && s <= line && line <= e) p.fillRect(0, y, w, kHexRowHeight, kSelected);

        p.setPen(kOffset);
        p.drawText(0, ty, HexAddress(job.base + f) + QLatin1String(": "));
        const int n = int(std::min(kHexLineBytes, len - f));
        for (int i = 0; i < n; ++i) {
            const int b = ViewByte(data[qsizetype(f + i)]);
            p.setPen(b == job.dim ? kDimHex : Printable(b) ? kPrintableHex : kOtherHex);
            p.drawText(kHexX + kHexStep * i, ty, HexPair(b));
        }
        for (int i = 0; i < n; ++i) {
            const int b = ViewByte(data[qsizetype(f + i)]);
            const bool printable = Printable(b);
            p.setPen(printable ? kPrintableChar : kOtherChar);
            p.drawText(kCharX + kCharWidth * i, ty, printable ? QString(QChar(b)) : placeholder);
        }
        if (job.line_numbers) {
            const QString number = QString::number(line + 1);
            p.setPen(kLineNumber);
            p.drawText(w - kCharWidth * int(number.size()) - 2, ty, number);
        }
    }
}

}  // namespace velko
