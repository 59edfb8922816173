// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velko {

// What a stretch of the terminal text came from.
enum class TextKind : uint8_t { received, echo, system };

// How the board asked for a stretch of received text to look (the ansi key):
// colours as 0xFFRRGGBB, 0 for the view's own.
struct TextStyle {
    uint32_t fg = 0;
    uint32_t bg = 0;
    bool bold = false;
    bool plain() const { return fg == 0 && bg == 0 && !bold; }
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// 'length' characters of one kind and style from character number 'start' of
// all ever appended to the terminal text (the numbering of App::terminal_appended).
struct TextRun {
    int64_t start;
    int64_t length;
    TextKind kind;
    TextStyle style{};
    int64_t end() const { return start + length; }
    // Received text in the view's own look, which no run needs to say.
    bool plain() const { return kind == TextKind::received && style.plain(); }
};

// The kinds and styles over a text that grows at its end and loses its front,
// kept as the runs that are not plain received text: whatever no run covers
// was received and has no style. The core keeps one beside the terminal text
// and hands runs() to the view.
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
    void ForEach(int64_t from, int64_t to, Piece piece) const {
        ForEachRun(from, to, [&piece](int64_t s, int64_t e, const TextRun* r) {
            piece(s, e, r ? r->kind : TextKind::received);
        });
    }
    // The same pieces with their runs: piece(start, end, run), run null for
    // plain received text. Pieces of two runs that touch stay apart.
    template <class Piece>
    void ForEachRun(int64_t from, int64_t to, Piece piece) const;
    std::span<const TextRun> runs() const { return std::span(runs_).subspan(head_); }

private:
    std::vector<TextRun> runs_;
    size_t head_ = 0;  // the runs before it are cut; dropped once they are the most
};

template <class Piece>
void TextRuns::ForEachRun(int64_t from, int64_t to, Piece piece) const {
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
        if (r.start > at) piece(at, r.start, static_cast<const TextRun*>(nullptr));
        const int64_t s = r.start > at ? r.start : at;
        const int64_t e = r.end() < to ? r.end() : to;
        piece(s, e, &r);
        at = e;
    }
    if (at < to) piece(at, to, static_cast<const TextRun*>(nullptr));
}

}  // namespace velko
