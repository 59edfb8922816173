// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velko {

// What a stretch of the terminal text came from.
enum class TextKind : uint8_t { received, echo, system };

// 'length' characters of one kind from character number 'start' of all ever
// appended to the terminal text (the numbering of App::terminal_appended).
struct TextRun {
    int64_t start;
    int64_t length;
    TextKind kind;
    int64_t end() const { return start + length; }
};

// The kinds over a text that grows at its end and loses its front, kept as the
// runs that are not received text: whatever no run covers was received. The
// core keeps one beside the terminal text and hands runs() to the view.
class TextRuns {
public:
    void Clear() {
        runs_.clear();
        head_ = 0;
    }
    bool empty() const { return head_ == runs_.size(); }
    // Takes what 'runs' (in order, not overlapping) say about [from, to), which
    // lies at or after the end of what was taken before.
    void Add(std::span<const TextRun> runs, int64_t from, int64_t to);
    // Forgets everything before 'first'.
    void CutBefore(int64_t first);
    // Calls piece(start, end, kind) for the consecutive pieces that cover [from, to).
    template <class Piece>
    void ForEach(int64_t from, int64_t to, Piece piece) const;
    std::span<const TextRun> runs() const { return std::span(runs_).subspan(head_); }

private:
    std::vector<TextRun> runs_;
    size_t head_ = 0;  // the runs before it are cut; dropped once they are the most
};

template <class Piece>
void TextRuns::ForEach(int64_t from, int64_t to, Piece piece) const {
    const std::span<const TextRun> all = runs();
    // The first run that ends after 'from': runs are in order and do not overlap.
    size_t lo = 0;
    size_t hi = all.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (all[mid].end() <= from) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    int64_t at = from;
    for (size_t i = lo; i < all.size() && all[i].start < to && at < to; ++i) {
        const TextRun& r = all[i];
        if (r.start > at) piece(at, r.start, TextKind::received);
        const int64_t s = r.start > at ? r.start : at;
        const int64_t e = r.end() < to ? r.end() : to;
        piece(s, e, r.kind);
        at = e;
    }
    if (at < to) piece(at, to, TextKind::received);
}

}  // namespace velko
