// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "plot/min_max.h"
#include "plot/sample_store.h"

namespace velko {

// The first sample of pixel column 'c' (0..columns) when samples
// [first, last) are spread over 'columns' columns: sample i falls in column
// (i - first) * columns / (last - first), rounded down. With fewer samples
// than columns some columns hold none. Zoomed far out (64 or more samples a
// column) the edges between columns are moved down to a multiple of the
// grain, a power of 16 of at most a quarter column: a sample lands at most one
// pixel from its exact place, the edges stay put while the view follows new
// samples, and each column is read from whole summary blocks.
int64_t ColumnStart(int64_t first, int64_t last, int columns, int c);
int64_t ColumnGrain(int64_t samples, int columns);

// One min/max pair per pixel column for series 's' over samples [first, last);
// a column without a value (no sample, all absent, or not kept) is empty.
// Each column costs a bounded number of steps through the store's summaries,
// so the whole history costs about as much as a short window.
void Decimate(const SampleStore& store, int s, int64_t first, int64_t last, int columns,
              std::vector<MinMax>& out);

}  // namespace velko
