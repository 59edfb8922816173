// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/line_index.h"

#include <algorithm>

namespace velko {

void LineIndex::Reset(int64_t first) {
    lines_.assign(1, Line{first, first, 0});
    end_ = first;
    after_cr_ = false;
    widths_.clear();
}

void LineIndex::SetWrap(int64_t width) {
    wrap_ = std::max<int64_t>(0, width);
    int64_t row = lines_.front().row;
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines_[i].row = row;
        row += RowsFor(end(int(i)) - lines_[i].start);
    }
}

void LineIndex::Close(int64_t at) {
    Line& open = lines_.back();
    open.end = at;
    ++widths_[at - open.start];
    lines_.push_back(Line{at + 1, at + 1, open.row + RowsFor(at - open.start)});
}

void LineIndex::Forget(int64_t width) {
    const auto it = widths_.find(width);
    if (it != widths_.end() && --it->second == 0) widths_.erase(it);
}

void LineIndex::Append(QStringView fresh) {
    const QChar* d = fresh.data();
    const qsizetype n = fresh.size();
    for (qsizetype j = 0; j < n; ++j) {
        const char16_t c = d[j].unicode();
        const int64_t at = end_ + j;
        if (c == u'\r') {
            Close(at);
            after_cr_ = true;
            continue;
        }
        if (c == u'\n') {
            // The LF of a CR LF pair ends no further line: the line after moves past it.
            if (after_cr_ && lines_.back().start == at) {
                lines_.back().start = lines_.back().end = at + 1;
            } else {
                Close(at);
            }
        }
        after_cr_ = false;
    }
    end_ += n;
}

int LineIndex::CutBefore(int64_t first) {
    first = std::min(first, end_);
    if (first == end_) after_cr_ = false;  // a following LF stands alone then
    int gone = 0;
    while (lines_.size() > 1 && lines_[1].start <= first) {
        Forget(lines_.front().end - lines_.front().start);
        lines_.pop_front();
        ++gone;
    }
    Line& front = lines_.front();
    if (front.start < first) {
        const bool closed = lines_.size() > 1;
        if (closed) Forget(front.end - front.start);
        const int64_t rows_before = RowsFor(end(0) - front.start);
        front.start = first;
        // A cut between CR and LF leaves the LF, an empty line of its own.
        front.end = std::max(front.end, first);
        if (closed) ++widths_[front.end - front.start];
        // Rows it lost went from its front: the rows after it keep their numbers.
        front.row += rows_before - RowsFor(end(0) - front.start);
    }
    return gone;
}

int LineIndex::LineOfRow(int row) const {
    const int64_t wanted = lines_.front().row + row;
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), wanted,
                                     [](int64_t r, const Line& l) { return r < l.row; });
    return std::max(0, int(it - lines_.begin()) - 1);
}

int LineIndex::LineOf(int64_t pos) const {
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                                     [](int64_t p, const Line& l) { return p < l.start; });
    return std::max(0, int(it - lines_.begin()) - 1);
}

int64_t LineIndex::widest() const {
    const int64_t open = end_ - lines_.back().start;
    return widths_.empty() ? open : std::max(open, widths_.rbegin()->first);
}

}  // namespace velko
