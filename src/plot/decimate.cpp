// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/decimate.h"

#include <algorithm>

namespace velko {

int64_t ColumnGrain(int64_t samples, int columns) {
    if (columns <= 0) return 1;
    const int64_t per_column = samples / columns;
    int64_t grain = 1;
    while (grain * 16 * 4 <= per_column) grain *= 16;
    return grain;
}

int64_t ColumnStart(int64_t first, int64_t last, int columns, int c) {
    if (c <= 0) return first;
    if (c >= columns) return last;
    const int64_t n = last - first;
    // The smallest i with (i - first) * columns >= c * n.
    const int64_t exact = first + (int64_t(c) * n + columns - 1) / columns;
    const int64_t grain = ColumnGrain(n, columns);
    const int64_t below = exact % grain;
    return std::clamp(exact - (below < 0 ? below + grain : below), first, last);
}

void Decimate(const SampleStore& store, int s, int64_t first, int64_t last, int columns,
              std::vector<MinMax>& out) {
    out.assign(size_t(columns > 0 ? columns : 0), MinMax{});
    if (columns <= 0 || last <= first) return;
    int64_t from = first;
    for (int c = 0; c < columns; ++c) {
        const int64_t to = ColumnStart(first, last, columns, c + 1);
        if (to > from) out[size_t(c)] = store.Range(s, from, to);
        from = to;
    }
}

}  // namespace velko
