// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velko {

namespace {
constexpr double kMargin = 0.05;
constexpr double kSingleMargin = 0.1;
constexpr int kMaxTickCount = 1000;  // guards a caller's odd step from a huge loop
constexpr double kMax = std::numeric_limits<double>::max();
// Half the narrowest range drawn, at least and relative to its middle: a
// pixel row stays a finite step however tiny the values, and the ticks stay
// apart where neighbouring doubles differ in their last digit.
constexpr double kMinHalfSpan = 1e-300;
constexpr double kMinRelativeHalfSpan = 1e-12;

// lo..hi within what a double holds, widened around its middle when too
// narrow to draw. Halves keep the arithmetic finite for ranges that reach
// both ends of a double, where hi - lo itself is beyond one.
YRange Drawable(double lo, double hi) {
    lo = std::max(lo, -kMax);
    hi = std::min(hi, kMax);
    const double mid = lo / 2 + hi / 2;
    const double least = std::max(kMinHalfSpan, std::abs(mid) * kMinRelativeHalfSpan);
    if (hi / 2 - lo / 2 < least) return {mid - least, mid + least};
    return {lo, hi};
}

YRange AroundOne(double v) {
    const double d = v == 0 ? 1.0 : std::abs(v) * kSingleMargin;
    return Drawable(v - d, v + d);
}
}  // namespace

YRange AutoYRange(const MinMax& seen) {
    if (seen.empty()) return {};
    if (seen.min == seen.max) return AroundOne(seen.min);
    const double d = (seen.max / 2 - seen.min / 2) * (2 * kMargin);
    return Drawable(seen.min - d, seen.max + d);
}

YRange FixedYRange(double a, double b) {
    if (a == b) return AroundOne(a);
    return Drawable(std::min(a, b), std::max(a, b));
}

double YSpan(const YRange& r) {
    return std::min(r.hi - r.lo, kMax);
}

double NiceStep(double span, int max_ticks) {
    if (!(span > 0) || !std::isfinite(span) || max_ticks < 1) return 0;
    const double raw = span / max_ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(mag > 0)) return 0;
    double step = mag;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // Near the top of a double the next step would not fit: the last one does.
        if (!std::isfinite(m * mag)) return step;
        step = m * mag;
        // A hair of tolerance, so 0.3 / 3 does not step up to 0.2 by rounding.
        if (step >= raw * (1 - 1e-9)) return step;
    }
    return step;
}

std::vector<double> Ticks(double lo, double hi, double step) {
    std::vector<double> out;
    if (!(step > 0) || !(lo <= hi)) return out;
    const double first = std::ceil(lo / step - 1e-9);
    for (int k = 0; k < kMaxTickCount; ++k) {
        // Each tick from its own multiple, so errors do not add up.
        const double v = (first + k) * step;
        if (!std::isfinite(v) || v > hi + step * 1e-9) break;
        out.push_back(v);
    }
    return out;
}

QString TickLabel(double value, double step) {
    if (std::abs(value) < step * 1e-6) value = 0;  // no "-0" and no 1e-17 for zero
    const double big = std::max(std::abs(value), step);
    if (big >= 1e7 || (step > 0 && step < 1e-5)) return QString::number(value, 'g', 6);
    const int decimals = step > 0 ? std::max(0, int(std::ceil(-std::log10(step) - 1e-9))) : 0;
    return QString::number(value, 'f', decimals);
}

}  // namespace velko
