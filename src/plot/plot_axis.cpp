// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_axis.h"

#include <algorithm>
#include <cmath>

namespace velko {

namespace {
constexpr double kMargin = 0.05;
constexpr double kSingleMargin = 0.1;
constexpr int kMaxTickCount = 1000;  // guards a caller's odd step from a huge loop

YRange AroundOne(double v) {
    const double d = v == 0 ? 1.0 : std::abs(v) * kSingleMargin;
    return {v - d, v + d};
}
}  // namespace

YRange AutoYRange(const MinMax& seen) {
    if (seen.empty()) return {};
    if (seen.min == seen.max) return AroundOne(seen.min);
    const double d = (seen.max - seen.min) * kMargin;
    return {seen.min - d, seen.max + d};
}

YRange FixedYRange(double a, double b) {
    if (a == b) return AroundOne(a);
    return {std::min(a, b), std::max(a, b)};
}

double NiceStep(double span, int max_ticks) {
    if (!(span > 0) || !std::isfinite(span) || max_ticks < 1) return 0;
    const double raw = span / max_ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // A hair of tolerance, so 0.3 / 3 does not step up to 0.2 by rounding.
        if (m * mag >= raw * (1 - 1e-9)) return m * mag;
    }
    return 10 * mag;
}

std::vector<double> Ticks(double lo, double hi, double step) {
    std::vector<double> out;
    if (!(step > 0) || !(lo <= hi)) return out;
    const double first = std::ceil(lo / step - 1e-9);
    for (int k = 0; k < kMaxTickCount; ++k) {
        // Each tick from its own multiple, so errors do not add up.
        const double v = (first + k) * step;
        if (v > hi + step * 1e-9) break;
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
