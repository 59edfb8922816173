// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>

#include <cstdint>
#include <vector>

#include "plot/plot_painter.h"

// The pieces of one picture, shared by the files that paint them.
namespace velko::plot_parts {

const QColor kBackground(0x00, 0x00, 0x00);  // the terminal view's background
const QColor kGrid(0x22, 0x22, 0x22);
const QColor kFrame(0x55, 0x55, 0x55);
const QColor kLabel(0x99, 0x99, 0x99);
const QColor kCursor(0xAA, 0xAA, 0xAA);
const QColor kHiddenText(0x66, 0x66, 0x66);
const QColor kBoxBack(0x14, 0x14, 0x14);
const QColor kPaused(0xFF, 0x44, 0x44);

inline bool Hidden(uint32_t mask, int s) {
    return s < 32 && ((mask >> s) & 1u) != 0;
}

// Lays out the legend in a strip along the top and paints it; returns the
// strip's bottom edge.
int PaintLegend(QPainter& p, QSize size, const PlotPaintJob& job, int64_t picture_end,
                std::vector<QRect>& entries);

// The cursor line at job.cursor_x with the readout box beside it.
void PaintCursor(QPainter& p, const PlotLayout& layout, const PlotPaintJob& job);

}  // namespace velko::plot_parts
