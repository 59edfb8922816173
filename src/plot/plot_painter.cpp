// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_painter.h"

#include <QFontMetrics>
#include <QLine>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "plot/decimate.h"
#include "plot/plot_axis.h"
#include "plot/plot_parts.h"
#include "plot/series_colours.h"

namespace velko {

namespace {

using namespace plot_parts;

constexpr int kYTickPixels = 36;  // about one label per this many pixels
constexpr int kXTickPixels = 90;
constexpr int kMarkerPixels = 8;  // mark each sample once they lie this far apart

// Pixel rows of one Y range inside the plot area. Computed on halves, so
// the distance from the top stays within a double for any two values; one
// far outside the range comes out as infinity at worst, never as NaN.
struct YMap {
    YMap(const YRange& r, QRect area)
        : half_hi(r.hi / 2),
          scale((area.height() - 1) / (r.hi / 2 - r.lo / 2)),
          top(area.top()),
          low(area.top() - 1e4),
          high(area.bottom() + 1e4) {}
    int operator()(double v) const {
        const double y = top + (half_hi - v / 2) * scale;
        // Far outside values stay far outside, and within what an int holds.
        return int(std::floor((y < low ? low : y > high ? high : y) + 0.5));
    }
    double half_hi, scale, top, low, high;
};

MinMax SeenInView(const SampleStore& st, const PlotWindow& w, uint32_t hidden) {
    MinMax seen;
    for (int s = 0; s < st.series_count(); ++s) {
        if (!Hidden(hidden, s)) seen.Add(st.Range(s, w.start, w.end));
    }
    return seen;
}

void PaintGrid(QPainter& p, const QFontMetrics& fm, const PlotLayout& layout, const YMap& y,
               const std::vector<double>& yticks, double ystep) {
    const QRect& a = layout.plot;
    const int ascent_mid = (fm.ascent() - fm.descent()) / 2;
    for (const double t : yticks) {
        const int ty = y(t);
        p.setPen(kGrid);
        p.drawLine(a.left(), ty, a.right(), ty);
        p.setPen(kLabel);
        const QString label = TickLabel(t, ystep);
        p.drawText(a.left() - 6 - fm.horizontalAdvance(label), ty + ascent_mid, label);
    }
    const PlotWindow& w = layout.window;
    const double xstep =
        std::max(1.0, NiceStep(double(w.span), std::max(1, a.width() / kXTickPixels)));
    for (const double t : Ticks(double(w.start), double(w.start + w.span), xstep)) {
        const int tx =
            a.left() + int(std::floor((t - double(w.start)) * a.width() / double(w.span)));
        if (tx > a.right()) break;
        p.setPen(kGrid);
        p.drawLine(tx, a.top(), tx, a.bottom());
        p.setPen(kLabel);
        const QString label = QString::number(int64_t(t));
        const int lx = std::clamp(tx - fm.horizontalAdvance(label) / 2, 0,
                                  a.right() + 8 - fm.horizontalAdvance(label));
        p.drawText(lx, a.bottom() + 4 + fm.ascent(), label);
    }
    p.setPen(kFrame);
    p.drawRect(a.adjusted(0, 0, -1, -1));
}

// Fewer samples than columns: a line through the samples, across absent ones.
void PaintPoints(QPainter& p, const SampleStore& st, int s, const PlotLayout& layout,
                 const YMap& y) {
    const PlotWindow& w = layout.window;
    const double dx = double(layout.plot.width()) / double(w.span);
    QPolygonF line;
    for (int64_t i = w.start; i < w.end; ++i) {
        const double v = st.At(s, i);
        if (std::isnan(v)) continue;
        line.append(QPointF(layout.plot.left() + double(i - w.start) * dx, y(v)));
    }
    if (line.size() > 1) p.drawPolyline(line);
    if (line.size() == 1 || dx >= kMarkerPixels) {
        for (const QPointF& pt : line) p.drawRect(QRectF(pt.x() - 1, pt.y() - 1, 2, 2));
    }
}

// At least one sample per column: one vertical min..max line per column,
// stretched to meet its neighbour so the trace has no breaks.
void PaintColumns(QPainter& p, const SampleStore& st, int s, const PlotLayout& layout,
                  const YMap& y, std::vector<MinMax>& cols, std::vector<QLine>& lines) {
    const PlotWindow& w = layout.window;
    const int n = layout.plot.width();
    Decimate(st, s, w.start, w.start + w.span, n, cols);
    lines.resize(size_t(2 * n));  // a column's line, and a link across a gap before it
    QLine* out = lines.data();
    int prev_x = -1;
    int prev_top = 0;
    int prev_bottom = 0;
    for (int c = 0; c < n; ++c) {
        const MinMax& m = cols[size_t(c)];
        if (m.empty()) continue;
        const int x = layout.plot.left() + c;
        const int max_y = y(m.max);
        const int min_y = y(m.min);
        int top = max_y;
        int bottom = min_y;
        if (prev_x == x - 1) {
            top = std::min(top, prev_bottom);
            bottom = std::max(bottom, prev_top);
        } else if (prev_x >= 0) {
            *out++ = QLine(prev_x, (prev_top + prev_bottom) / 2, x, (top + bottom) / 2);
        }
        *out++ = QLine(x, top, x, bottom);
        prev_x = x;
        prev_top = max_y;
        prev_bottom = min_y;
    }
    p.drawLines(lines.data(), int(out - lines.data()));
}

// A fixed range named in the plot's top left corner, next to the Y labels:
// a series beyond it is not drawn, and should not look as if it sent nothing.
void PaintFixedRange(QPainter& p, const QFontMetrics& fm, const QRect& area,
                     const PlotViewState& v) {
    const QString text = QStringLiteral("Y fixed ") + PlotValueText(v.fixed_min) +
                         QStringLiteral(" .. ") + PlotValueText(v.fixed_max);
    const QRect box(area.left() + 4, area.top() + 4, fm.horizontalAdvance(text) + 8,
                    fm.height() + 2);
    p.fillRect(box, kBoxBack);
    p.setPen(kLabel);
    p.drawText(box.left() + 4, box.top() + 1 + fm.ascent(), text);
}

}  // namespace

QString PlotValueText(double v) {
    if (std::isnan(v)) return QStringLiteral("-");
    return QString::number(v, 'g', 10);
}

PlotLayout PaintPlot(QPainter& p, QSize size, const PlotPaintJob& job) {
    PlotLayout layout;
    const SampleStore& st = job.model->store();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), kBackground);
    p.setFont(job.font);
    const QFontMetrics fm(job.font);
    layout.window = WindowOf(job.view, st.first(), st.end());

    // Half a label's height clear below the legend, for the label of the top tick.
    const int top =
        PaintLegend(p, size, job, PictureEnd(job.view, st.first(), st.end()), layout.legend) +
        fm.height() / 2 + 2;
    const int bottom = size.height() - fm.height() - 6;
    layout.y = job.view.fixed ? FixedYRange(job.view.fixed_min, job.view.fixed_max)
                              : AutoYRange(SeenInView(st, layout.window, job.hidden));
    const YRange& yr = layout.y;
    const double ystep = NiceStep(YSpan(yr), std::max(1, (bottom - top) / kYTickPixels));
    const std::vector<double> yticks = Ticks(yr.lo, yr.hi, ystep);
    int label_width = 0;
    for (const double t : yticks) {
        label_width = std::max(label_width, fm.horizontalAdvance(TickLabel(t, ystep)));
    }
    const int left = label_width + 12;
    layout.plot =
        QRect(left, top, std::max(0, size.width() - 10 - left), std::max(0, bottom - top));
    if (layout.plot.width() < 2 || layout.plot.height() < 2) {
        p.restore();
        return layout;
    }
    const YMap y(yr, layout.plot);
    PaintGrid(p, fm, layout, y, yticks, ystep);

    p.setClipRect(layout.plot);
    std::vector<MinMax> cols;
    std::vector<QLine> lines;
    for (int s = 0; s < st.series_count(); ++s) {
        if (Hidden(job.hidden, s)) continue;
        p.setPen(SeriesColour(s));
        if (layout.window.span <= layout.plot.width()) {
            PaintPoints(p, st, s, layout, y);
        } else {
            PaintColumns(p, st, s, layout, y, cols, lines);
        }
    }
    p.setClipping(false);

    if (st.series_count() == 0) {
        p.setPen(kLabel);
        p.drawText(layout.plot, Qt::AlignCenter, QStringLiteral("No numbers received yet"));
    }
    if (job.view.fixed) PaintFixedRange(p, fm, layout.plot, job.view);
    PaintCursor(p, layout, job);
    if (job.view.paused) {
        QFont bold = job.font;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(kPaused);
        p.drawText(layout.plot.adjusted(0, 4, -8, 0), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("PAUSED"));
    }
    p.restore();
    return layout;
}

}  // namespace velko
