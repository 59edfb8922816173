#pragma once

#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>

#include <cstdint>

namespace velko {

constexpr int kHexRowHeight = 16;

// Everything one hex view needs to be painted: its data and how it shows them.
struct HexPaintJob {
    const QString* data = nullptr;
    int64_t base = 0;           // added to every offset (the flash view's start address)
    int dim = 0;                // the byte value drawn dark
    bool line_numbers = false;  // the received view's column at the right edge
    QString empty_text;         // shown when there are no data
    int64_t top = 0;            // line in the top row
    int64_t sel_start = -1, sel_end = -1;
    QFont font;
};

// Paints the rows in sight of a canvas of 'size'; reads only the bytes of those
// rows, so its cost does not depend on the length of the data.
void PaintHexView(QPainter& painter, QSize size, const HexPaintJob& job);

}  // namespace velko
