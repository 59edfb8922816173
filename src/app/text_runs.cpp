// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_runs.h"

#include <algorithm>

namespace velko {

void TextRuns::Add(std::span<const TextRun> runs, int64_t from, int64_t to) {
    auto it = std::partition_point(runs.begin(), runs.end(),
                                   [from](const TextRun& r) { return r.end() <= from; });
    for (; it != runs.end() && it->start < to; ++it) {
        if (it->plain()) continue;
        const int64_t s = std::max(it->start, from);
        const int64_t e = std::min(it->end(), to);
        if (s >= e) continue;
        if (!empty() && runs_.back().end() == s && runs_.back().kind == it->kind &&
            runs_.back().style == it->style) {
            runs_.back().length += e - s;
        } else {
            runs_.push_back(TextRun{s, e - s, it->kind, it->style});
        }
    }
}

void TextRuns::CutBefore(int64_t first) {
    while (!empty() && runs_[head_].end() <= first) ++head_;
    if (!empty() && runs_[head_].start < first) {
        runs_[head_].length -= first - runs_[head_].start;
        runs_[head_].start = first;
    }
    if (head_ > runs_.size() / 2) {  // each run is moved at most once more
        runs_.erase(runs_.begin(), runs_.begin() + ptrdiff_t(head_));
        head_ = 0;
    }
}

}  // namespace velko
