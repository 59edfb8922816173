// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

#include "plot/plot_axis.h"
#include "plot/plot_model.h"
#include "plot/view_state.h"

namespace velko {

// Everything one picture of the plot needs.
struct PlotPaintJob {
    const PlotModel* model = nullptr;
    PlotViewState view;
    uint32_t hidden = 0;  // bit s set: series s is not drawn
    int cursor_x = -1;    // the pointer's x for the cursor line; -1 = none
    QFont font = QFont(QStringLiteral("Verdana"), 8);
};

// Where things were drawn, for the pointer.
struct PlotLayout {
    QRect plot;                 // the data area inside the axes
    PlotWindow window;          // the samples across it
    YRange y;                   // the values from its bottom to its top edge
    std::vector<QRect> legend;  // the legend entry of each series
};

// Paints the plot over all of 'size': background, grid, axis labels, each
// shown series as one min/max line per pixel column (or, zoomed in to fewer
// samples than columns, a line through the samples), the legend with the
// count of lines too long to plot, a fixed Y range's ends ("Y fixed 0 .. 50"),
// the cursor line and "PAUSED". Costs about the same for any length of history.
PlotLayout PaintPlot(QPainter& painter, QSize size, const PlotPaintJob& job);

// The series whose legend entry holds 'pos', or -1.
int LegendEntryAt(const PlotLayout& layout, QPoint pos);

// The sample under pixel column 'x' and each series' value there (NaN where
// the sample has none); sample -1 when no kept sample lies under 'x'.
struct CursorReading {
    int64_t sample = -1;
    std::vector<double> values;
};
CursorReading ReadCursor(const SampleStore& store, const PlotLayout& layout, int x);

// A value as the legend and the cursor line show it: up to 10 digits, so
// "0.1" stays "0.1".
QString PlotValueText(double v);

}  // namespace velko
