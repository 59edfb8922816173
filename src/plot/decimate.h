#pragma once

#include <cstdint>
#include <vector>

#include "plot/min_max.h"
#include "plot/sample_store.h"

namespace velko {

// The first sample of pixel column 'c' when samples [first, last) are spread
// over 'columns' columns: sample i falls in column (i - first) * columns /
// (last - first), rounded down. With fewer samples than columns some columns
// hold none.
int64_t ColumnStart(int64_t first, int64_t last, int columns, int c);

// One min/max pair per pixel column for series 's' over samples [first, last);
// a column without a value (no sample, all absent, or not kept) is empty.
// Each column costs a bounded number of steps through the store's summaries,
// so the whole history costs about as much as a short window.
void Decimate(const SampleStore& store, int s, int64_t first, int64_t last, int columns,
              std::vector<MinMax>& out);

}  // namespace velko
