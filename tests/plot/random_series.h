// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "plot/sample_store.h"

namespace velko {

// Fills 'store' with 'n' samples of 'series' series of random values: runs of
// absent samples (long enough to empty whole summary blocks) among them, and
// a series that starts late.
inline void FillRandom(SampleStore& store, int series, int64_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::uniform_int_distribution<int> gap_len(1, 400);
    std::vector<int64_t> gap_until(static_cast<size_t>(series), 0);
    std::vector<double> row(static_cast<size_t>(series));
    for (int s = 0; s < series - 1; ++s) store.AddSeries();
    for (int64_t i = 0; i < n; ++i) {
        if (i == n / 3) store.AddSeries();
        for (int s = 0; s < series; ++s) {
            if (gap_until[size_t(s)] <= i && rng() % 500 == 0)
                gap_until[size_t(s)] = i + gap_len(rng) * 10;
            const bool absent = i < gap_until[size_t(s)] || rng() % 7 == 0;
            row[size_t(s)] = absent ? std::numeric_limits<double>::quiet_NaN() : value(rng);
        }
        store.Append(row);
    }
}

// Min/max of series 's' over [from, to), sample by sample.
inline MinMax DirectRange(const SampleStore& store, int s, int64_t from, int64_t to) {
    MinMax r;
    for (int64_t i = from; i < to; ++i) r.Add(store.At(s, i));
    return r;
}

}  // namespace velko
