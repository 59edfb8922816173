// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

// Each kept value's text as the board wrote it, for the export, numbered as
// SampleStore numbers its samples and dropped with them. Most texts are the
// value written with a fixed number of decimals ("21.50", "100000"): those
// cost one byte, which says how many, so 16 series of 1,000,000 samples add
// 16 MB to the store's 145 MB. Any other ("-1.5e1", "+2", ".5") is kept whole
// as long as its sample is kept, at 16 bytes and its length.
class ValueTexts {
public:
    explicit ValueTexts(int64_t capacity);

    // One sample: texts[s] for series s, empty where the sample has no value.
    void Append(std::span<const std::string_view> texts);
    void Clear();

    // Appends the text of series 's' at kept sample 'i', which holds 'value'.
    void AppendText(int s, int64_t i, double value, std::string& out) const;

private:
    static constexpr uint8_t kWhole = 255;  // the text is kept whole

    struct Series {
        std::vector<uint8_t> forms;   // sample i at i % capacity: decimals, or kWhole
        std::deque<int64_t> samples;  // the samples whose text is kept whole, oldest first
        std::deque<int64_t> starts;   // where each of those starts, counted in all of 'chars'
        std::string chars;            // those texts one after the other, from 'dropped' on
        int64_t dropped = 0;          // characters gone from the front of 'chars'
    };

    int64_t first() const { return end_ > capacity_ ? end_ - capacity_ : 0; }
    void DropBefore(Series& c, int64_t oldest);

    int64_t capacity_;
    int64_t end_ = 0;
    std::vector<Series> series_;
};

}  // namespace velko
