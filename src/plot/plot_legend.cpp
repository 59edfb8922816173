// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "plot/decimate.h"
#include "plot/plot_parts.h"
#include "plot/series_colours.h"

namespace velko {

namespace plot_parts {

namespace {
constexpr int kEdge = 8;     // space between the picture's edge and the legend
constexpr int kSwatch = 10;  // the colour square in front of each name
constexpr int kEntryGap = 12;
}  // namespace

int PaintLegend(QPainter& p, QSize size, const PlotPaintJob& job, int64_t picture_end,
                std::vector<QRect>& entries) {
    const SampleStore& st = job.model->store();
    const std::vector<QString>& names = job.model->names();
    const QFontMetrics fm(p.font());
    const int row = fm.height() + 4;
    entries.assign(size_t(st.series_count()), QRect());
    int x = kEdge;
    int y = 4;
    for (int s = 0; s < st.series_count(); ++s) {
        const QString text = names[size_t(s)] + QStringLiteral("  ") +
                             PlotValueText(st.At(s, st.LastBefore(s, picture_end)));
        const int w = kSwatch + 6 + fm.horizontalAdvance(text);
        if (x > kEdge && x + w > size.width() - kEdge) {
            x = kEdge;
            y += row;
        }
        entries[size_t(s)] = QRect(x, y, w, row);
        const bool hidden = Hidden(job.hidden, s);
        const QColor colour = SeriesColour(s);
        const QRect swatch(x, y + (row - kSwatch) / 2, kSwatch, kSwatch);
        if (hidden) {
            p.setPen(kHiddenText);
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
        } else {
            p.fillRect(swatch, colour);
        }
        p.setPen(hidden ? kHiddenText : colour);
        p.drawText(x + kSwatch + 6, y + (row - fm.height()) / 2 + fm.ascent(), text);
        x += w + kEntryGap;
    }
    // Lines the parser dropped, counted in one note after the entries.
    const int64_t overlong = job.model->overlong_lines();
    if (overlong > 0) {
        const QString note =
            QString::number(overlong) +
            (overlong == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")) +
            QStringLiteral(" longer than %1 bytes not plotted").arg(qulonglong(kPlotMaxLineBytes));
        const int w = fm.horizontalAdvance(note);
        if (x > kEdge && x + w > size.width() - kEdge) {
            x = kEdge;
            y += row;
        }
        p.setPen(kLabel);
        p.drawText(x, y + (row - fm.height()) / 2 + fm.ascent(), note);
    }
    return st.series_count() > 0 || overlong > 0 ? y + row : 4;
}

void PaintCursor(QPainter& p, const PlotLayout& layout, const PlotPaintJob& job) {
    const QRect& a = layout.plot;
    const int x = job.cursor_x;
    if (x < a.left() || x > a.right()) return;
    p.setPen(kCursor);
    p.drawLine(x, a.top(), x, a.bottom());
    const CursorReading r = ReadCursor(job.model->store(), layout, x);
    if (r.sample < 0) return;

    const QFontMetrics fm(p.font());
    const std::vector<QString>& names = job.model->names();
    std::vector<std::pair<QString, QColor>> rows;
    rows.emplace_back(QStringLiteral("sample ") + QString::number(r.sample), kLabel);
    for (int s = 0; s < int(r.values.size()); ++s) {
        if (!Hidden(job.hidden, s)) {
            rows.emplace_back(
                names[size_t(s)] + QStringLiteral("  ") + PlotValueText(r.values[size_t(s)]),
                SeriesColour(s));
        }
    }
    int w = 0;
    for (const auto& row : rows) w = std::max(w, fm.horizontalAdvance(row.first));
    const QSize box(w + 12, int(rows.size()) * fm.height() + 8);
    int bx = x + 8;
    if (bx + box.width() > a.right()) bx = std::max(a.left(), x - 8 - box.width());
    const QRect frame(QPoint(bx, a.top() + 4), box);
    p.fillRect(frame, kBoxBack);
    p.setPen(kFrame);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    int ty = frame.top() + 4 + fm.ascent();
    for (const auto& row : rows) {
        p.setPen(row.second);
        p.drawText(frame.left() + 6, ty, row.first);
        ty += fm.height();
    }
}

}  // namespace plot_parts

int LegendEntryAt(const PlotLayout& layout, QPoint pos) {
    for (size_t s = 0; s < layout.legend.size(); ++s) {
        if (layout.legend[s].contains(pos)) return int(s);
    }
    return -1;
}

CursorReading ReadCursor(const SampleStore& store, const PlotLayout& layout, int x) {
    CursorReading r;
    const QRect& a = layout.plot;
    const PlotWindow& w = layout.window;
    r.values.assign(size_t(store.series_count()), std::nan(""));
    if (a.width() <= 0 || x < a.left() || x > a.right()) return r;
    const int c = x - a.left();
    // As drawn: the nearest sample when they lie apart, else the column's first.
    const int64_t i =
        w.span <= a.width()
            ? std::min<int64_t>(w.start + std::llround(double(c) * double(w.span) / a.width()),
                                w.start + w.span - 1)
            : ColumnStart(w.start, w.start + w.span, a.width(), c);
    if (i < std::max(store.first(), w.start) || i >= w.end) return r;
    r.sample = i;
    for (int s = 0; s < store.series_count(); ++s) r.values[size_t(s)] = store.At(s, i);
    return r;
}

}  // namespace velko
