// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <limits>

namespace velko {

// The smallest and largest value of a run of samples; empty when the run held
// no value (every sample absent).
struct MinMax {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(min <= max); }
    // Written as selects, which compile to min/max instructions without
    // branches; an absent sample is NaN, both comparisons fail and nothing
    // changes.
    void Add(double v) {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
    void Add(const MinMax& o) {
        min = o.min < min ? o.min : min;
        max = o.max > max ? o.max : max;
    }
    friend bool operator==(const MinMax&, const MinMax&) = default;
};

}  // namespace velko
