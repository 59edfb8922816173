// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "plot/min_max.h"

namespace velko {

constexpr int kPlotMaxSeries = 16;
constexpr int64_t kPlotCapacity = 1000000;  // samples kept per series

// The plotted history: one sample per parsed line, numbered from 0 since the
// last Clear, shared by all series; a series absent from a line holds NaN
// there. At capacity the oldest sample is dropped. Memory grows with what
// arrives: each series costs 8 bytes per kept sample plus about 1/8 of that
// for the min/max summaries, so the worst case (16 series, 1,000,000 samples)
// is about 16 x 9 MB = 145 MB, and while a ring grows it briefly holds its old
// and its new buffer.
class SampleStore {
public:
    explicit SampleStore(int64_t capacity = kPlotCapacity);

    int series_count() const { return int(columns_.size()); }
    // A new series, absent from every sample kept so far.
    void AddSeries();
    // One sample: values[s] for series s, NaN where absent; missing entries
    // at the end are absent too.
    void Append(std::span<const double> values);
    void Clear();

    int64_t capacity() const { return capacity_; }
    int64_t first() const { return end_ > capacity_ ? end_ - capacity_ : 0; }  // oldest kept
    int64_t end() const { return end_; }  // one past the newest

    // Series 's' at sample 'i'; NaN when absent or not kept.
    double At(int s, int64_t i) const;
    // Smallest and largest value of series 's' over samples [from, to), of what
    // is kept. Costs a few hundred steps at most, however long the run.
    MinMax Range(int s, int64_t from, int64_t to) const;
    // The newest sample before 'before' where series 's' has a value, or -1.
    // Skips long absences through the summaries as Range does.
    int64_t LastBefore(int s, int64_t before) const;

private:
    // Summary levels: blocks of 16, 256, 4096 and 65536 samples. A block's
    // summary is whole once its last sample is in; only whole blocks inside
    // the kept samples are ever read.
    static constexpr int kLevels = 4;
    static constexpr int kLevelShift = 4;
    static constexpr int64_t BlockSize(int level) {
        return int64_t(1) << (kLevelShift * (level + 1));
    }

    // Rings that grow as samples arrive; a slot not yet reached reads as absent.
    struct Column {
        std::vector<double> values;                       // sample i at i % capacity
        std::array<std::vector<MinMax>, kLevels> blocks;  // block k at k % BlockSlots
    };

    // One slot more than whole blocks fit in the capacity: a block's slot is
    // reused only once its first sample has been dropped.
    int64_t BlockSlots(int level) const { return capacity_ / BlockSize(level) + 1; }
    MinMax& BlockSlot(Column& c, int level, int64_t k);
    // Adds to 'r' the samples [a, b) of level -1 (raw values) or the blocks
    // covering them of 'level' >= 0; a and b are multiples of that level's size.
    void AddRun(const Column& c, int level, int64_t a, int64_t b, MinMax& r) const;

    int64_t capacity_;
    int64_t end_ = 0;
    std::vector<Column> columns_;
};

}  // namespace velko
