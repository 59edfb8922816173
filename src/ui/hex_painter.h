// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>

#include <cstdint>

#include "terminal/hex_view_look.h"

namespace velko {

constexpr int kHexRowHeight = 16;

// Everything one hex view needs to be painted: its data, how it shows them,
// the selection and the font.
struct HexPaintJob : HexViewLook {
    int64_t sel_start = -1, sel_end = -1;
    QFont font;
};

// Paints the rows in sight of a canvas of 'size'; reads only the bytes of those
// rows, so its cost does not depend on the length of the data.
void PaintHexView(QPainter& painter, QSize size, const HexPaintJob& job);

}  // namespace velko
