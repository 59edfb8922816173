#include "plot/decimate.h"

namespace velko {

int64_t ColumnStart(int64_t first, int64_t last, int columns, int c) {
    const int64_t n = last - first;
    // The smallest i with (i - first) * columns >= c * n.
    return first + (int64_t(c) * n + columns - 1) / columns;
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
