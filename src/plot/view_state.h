// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velko {

constexpr int64_t kPlotDefaultSpan = 500;  // samples in view at first
constexpr int64_t kPlotMinSpan = 20;
constexpr double kPlotZoomStep = 1.25;  // per wheel notch

// How the plot is looked at; the data are in the store. Sample numbers are
// those of SampleStore.
struct PlotViewState {
    int64_t span = kPlotDefaultSpan;  // samples across the plot
    bool follow = true;               // the right edge stays at the newest sample
    int64_t right = 0;                // one past the last sample in view, when not following
    bool paused = false;              // the picture is frozen; recording goes on
    int64_t paused_end = 0;           // the store's end when the pause began
    bool fixed = false;               // Y range fixed_min..fixed_max rather than automatic
    double fixed_min = 0;
    double fixed_max = 0;
};

// What is in view: the X axis covers samples [start, start + span); data are
// drawn for [start, end), within what is kept.
struct PlotWindow {
    int64_t start = 0;
    int64_t span = kPlotDefaultSpan;
    int64_t end = 0;
    friend bool operator==(const PlotWindow&, const PlotWindow&) = default;
};

// One past the newest sample the picture may show: the store's end, or
// where it stood when the pause began.
int64_t PictureEnd(const PlotViewState& v, int64_t first, int64_t end);

// The window for a store holding samples [first, end). With fewer samples
// than the span they fill the plot from its left edge.
PlotWindow WindowOf(const PlotViewState& v, int64_t first, int64_t end);

// The horizontal scroll bar, in samples from the oldest kept one: the window
// start moves over 0..max, a page is the span.
struct PlotScroll {
    int64_t max = 0;
    int64_t page = 0;
    int64_t value = 0;
    friend bool operator==(const PlotScroll&, const PlotScroll&) = default;
};
PlotScroll ScrollOf(const PlotViewState& v, int64_t first, int64_t end);

// Moves the window to start at 'start' (clamped to the history); at the right
// end the view follows the newest samples again.
void ScrollTo(PlotViewState& v, int64_t start, int64_t first, int64_t end);
// Wheel notches (> 0 zooms in) with the pointer at 'anchor' (0 = left edge of
// the plot, 1 = right edge): the sample under the pointer stays in place,
// unless the view follows the newest samples, where the right edge stays.
// The span stays within 20 samples and the whole history.
void Zoom(PlotViewState& v, int notches, double anchor, int64_t first, int64_t end);
void GoHome(PlotViewState& v, int64_t first, int64_t end);
void GoEnd(PlotViewState& v);
void TogglePause(PlotViewState& v, int64_t end);
// A fixed Y range (ends in either order), or automatic again.
void SetFixedRange(PlotViewState& v, double a, double b);
void ClearFixedRange(PlotViewState& v);

}  // namespace velko
