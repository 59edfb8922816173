// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/view_state.h"

#include <algorithm>
#include <cmath>

namespace velko {

int64_t PictureEnd(const PlotViewState& v, int64_t first, int64_t end) {
    const int64_t limit = v.paused ? std::min(v.paused_end, end) : end;
    return std::max(limit, first);
}

PlotWindow WindowOf(const PlotViewState& v, int64_t first, int64_t end) {
    const int64_t limit = PictureEnd(v, first, end);
    const int64_t span = std::max<int64_t>(1, v.span);
    const int64_t right = v.follow ? limit : std::clamp(v.right, first, limit);
    const int64_t start = std::max(first, right - span);
    return {start, span, std::min(limit, start + span)};
}

PlotScroll ScrollOf(const PlotViewState& v, int64_t first, int64_t end) {
    const PlotWindow w = WindowOf(v, first, end);
    const int64_t max = std::max<int64_t>(0, PictureEnd(v, first, end) - w.span - first);
    return {max, w.span, std::min(max, w.start - first)};
}

void ScrollTo(PlotViewState& v, int64_t start, int64_t first, int64_t end) {
    const int64_t limit = PictureEnd(v, first, end);
    const int64_t span = std::max<int64_t>(1, v.span);
    start = std::max(start, first);
    if (start + span >= limit) {
        v.follow = true;
        return;
    }
    v.follow = false;
    v.right = start + span;
}

void Zoom(PlotViewState& v, int notches, double anchor, int64_t first, int64_t end) {
    if (notches == 0) return;
    const PlotWindow w = WindowOf(v, first, end);
    const double wanted = double(v.span) * std::pow(kPlotZoomStep, -notches);
    int64_t span = std::llround(wanted);
    if (notches > 0) {
        span = std::max(span, std::min(v.span, kPlotMinSpan));
        span = std::min(span, v.span);
    } else {
        const int64_t whole = PictureEnd(v, first, end) - first;
        span = std::min(span, std::max(v.span, whole));
        span = std::max(span, v.span);
    }
    if (span == v.span) return;
    const double a = std::clamp(anchor, 0.0, 1.0);
    const double under = double(w.start) + a * double(w.span);
    v.span = span;
    if (v.follow) return;
    ScrollTo(v, std::llround(under - a * double(span)), first, end);
}

void GoHome(PlotViewState& v, int64_t first, int64_t end) {
    ScrollTo(v, first, first, end);
}

void GoEnd(PlotViewState& v) {
    v.follow = true;
}

void TogglePause(PlotViewState& v, int64_t end) {
    v.paused = !v.paused;
    if (v.paused) v.paused_end = end;
}

void SetFixedRange(PlotViewState& v, double a, double b) {
    v.fixed = true;
    v.fixed_min = std::min(a, b);
    v.fixed_max = std::max(a, b);
}

void ClearFixedRange(PlotViewState& v) {
    v.fixed = false;
}

}  // namespace velko
