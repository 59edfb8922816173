#include "plot/sample_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velko {

namespace {
constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();
}

SampleStore::SampleStore(int64_t capacity) : capacity_(std::max<int64_t>(1, capacity)) {}

int64_t SampleStore::BlocksBegun(int level) const {
    return (end_ + BlockSize(level) - 1) / BlockSize(level);
}

const MinMax& SampleStore::Block(const Column& c, int level, int64_t k) const {
    return c.blocks[size_t(level)][size_t(k % BlockSlots(level))];
}

void SampleStore::Put(std::vector<double>& ring, int64_t cap, int64_t i, double v) {
    if (int64_t(ring.size()) < cap) {
        // Grows by doubling as usual, but never reserves beyond the capacity.
        if (ring.size() == ring.capacity())
            ring.reserve(size_t(std::min<int64_t>(cap, std::max<int64_t>(64, 2 * ring.size()))));
        ring.push_back(v);
    } else {
        ring[size_t(i % cap)] = v;
    }
}

void SampleStore::AddSeries() {
    Column c;
    c.values.assign(size_t(end_ - first()), kAbsent);
    for (int level = 0; level < kLevels; ++level)
        c.blocks[size_t(level)].assign(size_t(std::min(BlockSlots(level), BlocksBegun(level))),
                                       MinMax{});
    columns_.push_back(std::move(c));
}

void SampleStore::Append(std::span<const double> values) {
    const int64_t i = end_;
    for (size_t s = 0; s < columns_.size(); ++s) {
        Column& c = columns_[s];
        const double v = s < values.size() ? values[s] : kAbsent;
        Put(c.values, capacity_, i, v);
        for (int level = 0; level < kLevels; ++level) {
            std::vector<MinMax>& ring = c.blocks[size_t(level)];
            const int64_t slots = BlockSlots(level);
            const int64_t k = i >> (kLevelShift * (level + 1));
            if ((i & (BlockSize(level) - 1)) == 0) {
                if (int64_t(ring.size()) < slots)
                    ring.push_back(MinMax{});
                else
                    ring[size_t(k % slots)] = MinMax{};
            }
            ring[size_t(k % slots)].Add(v);
        }
    }
    ++end_;
}

void SampleStore::Clear() {
    columns_.clear();
    end_ = 0;
}

double SampleStore::At(int s, int64_t i) const {
    if (s < 0 || s >= series_count() || i < first() || i >= end_) return kAbsent;
    return columns_[size_t(s)].values[size_t(i % capacity_)];
}

MinMax SampleStore::Range(int s, int64_t from, int64_t to) const {
    MinMax r;
    if (s < 0 || s >= series_count()) return r;
    const Column& c = columns_[size_t(s)];
    from = std::max(from, first());
    to = std::min(to, end_);
    int64_t i = from;
    while (i < to) {
        // The largest block that starts at i and ends within the run; every
        // such block lies in the kept samples, so its summary is still whole.
        int level = kLevels - 1;
        while (level >= 0 && !((i & (BlockSize(level) - 1)) == 0 && i + BlockSize(level) <= to))
            --level;
        if (level < 0) {
            r.Add(c.values[size_t(i % capacity_)]);
            ++i;
        } else {
            r.Add(Block(c, level, i >> (kLevelShift * (level + 1))));
            i += BlockSize(level);
        }
    }
    return r;
}

int64_t SampleStore::LastBefore(int s, int64_t before) const {
    if (s < 0 || s >= series_count()) return -1;
    const Column& c = columns_[size_t(s)];
    const int64_t oldest = first();
    int64_t i = std::min(before, end_) - 1;
    while (i >= oldest) {
        if (!std::isnan(c.values[size_t(i % capacity_)])) return i;
        // Step over the largest empty block that ends at i, else one sample.
        int64_t step = 1;
        for (int level = kLevels - 1; level >= 0; --level) {
            const int64_t b = BlockSize(level);
            if (((i + 1) & (b - 1)) == 0 && i + 1 - b >= oldest &&
                Block(c, level, ((i + 1) >> (kLevelShift * (level + 1))) - 1).empty()) {
                step = b;
                break;
            }
        }
        i -= step;
    }
    return -1;
}

}  // namespace velko
