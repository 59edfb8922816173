// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

#include "plot/min_max.h"

namespace velko {

struct YRange {
    double lo = -1;
    double hi = 1;
    friend bool operator==(const YRange&, const YRange&) = default;
};

// The Y range for the values in view: 5 % of their spread added above and
// below; a single value (or all equal) gets 10 % of its size either side, 0
// gets -1..1; no values at all give -1..1. Either way the ends stay within
// what a double holds, and a range too narrow to draw (values near 1e-300
// and below) is widened around its middle.
YRange AutoYRange(const MinMax& seen);
// A range the user gave, in either order; equal ends are widened as a single
// value is, and the ends kept as the automatic range keeps them.
YRange FixedYRange(double a, double b);
// The range's height for its ticks: hi - lo, or the largest double when the
// range reaches both ends of a double and its height does not fit in one.
double YSpan(const YRange& r);

// The smallest step of 1, 2 or 5 times a power of ten that divides 'span'
// into at most 'max_ticks' parts; 0 when there is nothing to divide.
double NiceStep(double span, int max_ticks);
// The multiples of 'step' within [lo, hi].
std::vector<double> Ticks(double lo, double hi, double step);
// A tick's label with as many decimals as the step needs ("0.5", "12", "-2.25"),
// in exponent form when the numbers are very large or very small.
QString TickLabel(double value, double step);

}  // namespace velko
