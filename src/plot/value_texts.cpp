// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/value_texts.h"

#include <algorithm>

#include "plot/plot_number.h"

namespace velko {

namespace {
// Dead text at the front of a series' characters is cut once it is this long
// and at least half of them, so a cut costs little per sample.
constexpr size_t kMinCut = 4096;
}  // namespace

ValueTexts::ValueTexts(int64_t capacity) : capacity_(std::max<int64_t>(1, capacity)) {}

void ValueTexts::Append(std::span<const std::string_view> texts) {
    const int64_t i = end_;
    const int64_t slot = i % capacity_;
    const int64_t oldest = i + 1 > capacity_ ? i + 1 - capacity_ : 0;
    if (series_.size() < texts.size()) series_.resize(texts.size());
    for (size_t s = 0; s < series_.size(); ++s) {
        Series& c = series_[s];
        const std::string_view text = s < texts.size() ? texts[s] : std::string_view();
        uint8_t form = 0;
        if (!text.empty()) {
            const int decimals = FixedDecimals(text);
            form = decimals >= 0 ? uint8_t(decimals) : kWhole;
        }
        const int64_t size = int64_t(c.forms.size());
        if (slot < size) {
            c.forms[size_t(slot)] = form;
        } else {
            // Grown as the samples' ring grows, one after the other; a series
            // that started late is filled up to here first.
            if (int64_t(c.forms.capacity()) <= slot) {
                c.forms.reserve(size_t(std::min(capacity_, std::max<int64_t>(slot + 1, 2 * size))));
            }
            if (slot > size) c.forms.resize(size_t(slot), 0);
            c.forms.push_back(form);
        }
        if (form == kWhole) {
            c.samples.push_back(i);
            c.starts.push_back(c.dropped + int64_t(c.chars.size()));
            c.chars.append(text);
        }
        if (!c.samples.empty() && c.samples.front() < oldest) DropBefore(c, oldest);
    }
    ++end_;
}

void ValueTexts::DropBefore(Series& c, int64_t oldest) {
    while (!c.samples.empty() && c.samples.front() < oldest) {
        c.samples.pop_front();
        c.starts.pop_front();
    }
    const int64_t live = c.starts.empty() ? c.dropped + int64_t(c.chars.size()) : c.starts.front();
    const size_t dead = size_t(live - c.dropped);
    if (dead >= kMinCut && dead >= c.chars.size() / 2) {
        c.chars.erase(0, dead);
        c.dropped = live;
    }
}

void ValueTexts::Clear() {
    series_.clear();
    end_ = 0;
}

void ValueTexts::AppendText(int s, int64_t i, double value, std::string& out) const {
    const bool kept = s >= 0 && size_t(s) < series_.size() && i >= first() && i < end_;
    const Series* c = kept ? &series_[size_t(s)] : nullptr;
    const size_t slot = kept ? size_t(i % capacity_) : 0;
    if (!c || slot >= c->forms.size()) {
        AppendPlotNumber(value, out);  // no text known: the shortest that reads back
        return;
    }
    if (c->forms[slot] != kWhole) {
        AppendFixed(value, c->forms[slot], out);
        return;
    }
    const auto at = std::lower_bound(c->samples.begin(), c->samples.end(), i);
    if (at == c->samples.end() || *at != i) {
        AppendPlotNumber(value, out);
        return;
    }
    const size_t k = size_t(at - c->samples.begin());
    const int64_t start = c->starts[k];
    const int64_t stop =
        k + 1 < c->starts.size() ? c->starts[k + 1] : c->dropped + int64_t(c->chars.size());
    out.append(c->chars, size_t(start - c->dropped), size_t(stop - start));
}

}  // namespace velko
