#pragma once

#include <limits>

namespace velko {

// The smallest and largest value of a run of samples; empty when the run held
// no value (every sample absent).
struct MinMax {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(min <= max); }
    void Add(double v) {
        // An absent sample is NaN: both comparisons fail and nothing changes.
        if (v < min) min = v;
        if (v > max) max = v;
    }
    void Add(const MinMax& o) {
        if (o.min < min) min = o.min;
        if (o.max > max) max = o.max;
    }
    friend bool operator==(const MinMax&, const MinMax&) = default;
};

}  // namespace velko
