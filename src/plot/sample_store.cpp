// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sample_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velko {

namespace {

constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

// Makes 'slot' of a growing ring exist: the ring grows by doubling, as
// vectors do, but never reserves beyond its final size.
template <typename T>
T& Slot(std::vector<T>& ring, int64_t slot, int64_t final_size, const T& fill) {
    const int64_t size = int64_t(ring.size());
    if (slot < size) return ring[size_t(slot)];
    if (int64_t(ring.capacity()) <= slot) {
        ring.reserve(size_t(std::min(final_size, std::max<int64_t>(slot + 1, 2 * size))));
    }
    if (slot == size) {
        ring.push_back(fill);  // the usual growth: one sample after the other
    } else {
        ring.resize(size_t(slot + 1), fill);  // a series that started late
    }
    return ring[size_t(slot)];
}

// Adds ring[slot, slot + n), wrapping at 'slots'; slots beyond what the ring
// holds yet are absent.
template <typename T>
void AddRing(const std::vector<T>& ring, int64_t slots, int64_t slot, int64_t n, MinMax& r) {
    const T* data = ring.data();
    const int64_t size = int64_t(ring.size());
    while (n > 0) {
        const int64_t run = std::min(n, slots - slot);
        const int64_t stop = std::min(slot + run, size);
        for (int64_t j = slot; j < stop; ++j) r.Add(data[j]);
        n -= run;
        slot = 0;
    }
}

}  // namespace

SampleStore::SampleStore(int64_t capacity) : capacity_(std::max<int64_t>(1, capacity)) {}

void SampleStore::AddSeries() {
    columns_.emplace_back();
}

MinMax& SampleStore::BlockSlot(Column& c, int level, int64_t k) {
    const int64_t slots = BlockSlots(level);
    return Slot(c.blocks[size_t(level)], k % slots, slots, MinMax{});
}

void SampleStore::Append(std::span<const double> values) {
    const int64_t i = end_;
    const int64_t slot = i % capacity_;
    const int64_t block_slots = BlockSlots(0);
    const int64_t block_slot = (i >> kLevelShift) % block_slots;
    const bool block_starts = (i & (BlockSize(0) - 1)) == 0;
    const bool block_ends = ((i + 1) & (BlockSize(0) - 1)) == 0;
    for (size_t s = 0; s < columns_.size(); ++s) {
        Column& c = columns_[s];
        const double v = s < values.size() ? values[s] : kAbsent;
        Slot(c.values, slot, capacity_, kAbsent) = v;
        // The first level takes every sample; each level above takes the
        // summary of a block below once that block is whole.
        MinMax& block = Slot(c.blocks[0], block_slot, block_slots, MinMax{});
        if (block_starts) block = MinMax{};
        block.Add(v);
        if (!block_ends) continue;
        for (int level = 0; level + 1 < kLevels; ++level) {
            if (((i + 1) & (BlockSize(level) - 1)) != 0) break;
            const int64_t k = i >> (kLevelShift * (level + 1));
            MinMax& up = BlockSlot(c, level + 1, k >> kLevelShift);
            if ((k & ((1 << kLevelShift) - 1)) == 0) up = MinMax{};
            up.Add(BlockSlot(c, level, k));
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
    const std::vector<double>& ring = columns_[size_t(s)].values;
    const size_t slot = size_t(i % capacity_);
    return slot < ring.size() ? ring[slot] : kAbsent;
}

void SampleStore::AddRun(const Column& c, int level, int64_t a, int64_t b, MinMax& r) const {
    if (a >= b) return;
    if (level < 0) {
        AddRing(c.values, capacity_, a % capacity_, b - a, r);
        return;
    }
    const int shift = kLevelShift * (level + 1);
    const int64_t slots = BlockSlots(level);
    AddRing(c.blocks[size_t(level)], slots, (a >> shift) % slots, (b - a) >> shift, r);
}

MinMax SampleStore::Range(int s, int64_t from, int64_t to) const {
    MinMax r;
    if (s < 0 || s >= series_count()) return r;
    const Column& c = columns_[size_t(s)];
    int64_t i = std::max(from, first());
    to = std::min(to, end_);
    if (i >= to) return r;
    // Up through the levels while a whole block of the next one still fits,
    // then down again; at most 15 steps a level each way.
    int level = -1;
    for (; level + 1 < kLevels; ++level) {
        const int64_t next = BlockSize(level + 1);
        const int64_t boundary = (i + next - 1) & ~(next - 1);
        if (boundary + next > to) break;
        AddRun(c, level, i, boundary, r);
        i = boundary;
    }
    for (; level >= -1; --level) {
        const int64_t size = level < 0 ? 1 : BlockSize(level);
        const int64_t stop = i + (to - i) / size * size;
        AddRun(c, level, i, stop, r);
        i = stop;
    }
    return r;
}

int64_t SampleStore::LastBefore(int s, int64_t before) const {
    if (s < 0 || s >= series_count()) return -1;
    const Column& c = columns_[size_t(s)];
    const int64_t oldest = first();
    int64_t i = std::min(before, end_) - 1;
    while (i >= oldest) {
        if (!std::isnan(At(s, i))) return i;
        // Step over the largest empty whole block that ends at i, else one sample.
        int64_t step = 1;
        for (int level = kLevels - 1; level >= 0; --level) {
            const int64_t b = BlockSize(level);
            if (((i + 1) & (b - 1)) != 0 || i + 1 - b < oldest) continue;
            MinMax block;
            AddRun(c, level, i + 1 - b, i + 1, block);
            if (block.empty()) {
                step = b;
                break;
            }
        }
        i -= step;
    }
    return -1;
}

}  // namespace velko
