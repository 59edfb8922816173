#include "ui/text_runs.h"

#include <algorithm>

namespace velko {

void TextRuns::Add(std::span<const TextRun> runs, int64_t from, int64_t to) {
    auto it = std::partition_point(runs.begin(), runs.end(),
                                   [from](const TextRun& r) { return r.end() <= from; });
    for (; it != runs.end() && it->start < to; ++it) {
        if (it->kind == TextKind::received) continue;
        const int64_t s = std::max(it->start, from), e = std::min(it->end(), to);
        if (s >= e) continue;
        if (!runs_.empty() && runs_.back().end() == s && runs_.back().kind == it->kind)
            runs_.back().length += e - s;
        else
            runs_.push_back(TextRun{s, e - s, it->kind});
    }
}

void TextRuns::CutBefore(int64_t first) {
    while (!runs_.empty() && runs_.front().end() <= first) runs_.pop_front();
    if (!runs_.empty() && runs_.front().start < first) {
        runs_.front().length -= first - runs_.front().start;
        runs_.front().start = first;
    }
}

}  // namespace velko
