// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstdint>
#include <deque>
#include <map>

namespace velko {

// Where each line of a text starts and ends, for a text that grows at its end
// and loses characters at its front. A line ends at every CR, lone LF and CR LF
// pair. Positions count all characters ever appended, so a front cut leaves
// every kept line where it was: appending costs what is appended and a cut what
// is cut, never what is held.
//
// It also counts the rows the lines take on a screen: one a line, or with a
// wrap width, as many as it takes to hold the line's characters that many to
// a row (an empty line takes one). Each line keeps the number of its first row
// in a count that, like positions, runs on over front cuts.
class LineIndex {
public:
    LineIndex() { Reset(0); }
    // An empty text whose first character will be number 'first'; the wrap width stays.
    void Reset(int64_t first);
    // Characters a row holds; 0: no wrapping. Counts every line's rows anew.
    void SetWrap(int64_t width);
    int64_t wrap() const { return wrap_; }
    // Indexes 'fresh', which follows the indexed text.
    void Append(QStringView fresh);
    // Forgets the characters before 'first' (at most the indexed end); returns
    // how many lines went whole. A line cut inside stays, shortened.
    int CutBefore(int64_t first);

    int count() const { return int(lines_.size()); }
    int64_t start(int line) const { return lines_[size_t(line)].start; }
    // Where the line's text ends, before its line break.
    int64_t end(int line) const {
        return size_t(line) + 1 < lines_.size() ? lines_[size_t(line)].end : end_;
    }
    int64_t first() const { return lines_.front().start; }
    // One past the last indexed character.
    int64_t last() const { return end_; }
    // The line holding 'pos' (a line break belongs to the line it ends).
    int LineOf(int64_t pos) const;
    // The longest line's length, line breaks not counted.
    int64_t widest() const;

    int rowCount() const {
        return int(lines_.back().row + RowsFor(end_ - lines_.back().start) - lines_.front().row);
    }
    // The first row of 'line', counted from the first line's.
    int RowOf(int line) const { return int(lines_[size_t(line)].row - lines_.front().row); }
    int rows(int line) const { return int(RowsFor(end(line) - start(line))); }
    // The line that row 'row' shows part of.
    int LineOfRow(int row) const;
    // The number of the first line's first row in the count that runs on over
    // cuts: its growth over a cut is the rows that went.
    int64_t firstRow() const { return lines_.front().row; }

private:
    struct Line {
        int64_t start;
        int64_t end;  // for a closed line; the open last line ends at end_
        int64_t row;  // its first row
    };
    void Close(int64_t at);
    void Forget(int64_t width);
    int64_t RowsFor(int64_t length) const {
        return wrap_ <= 0 || length <= wrap_ ? 1 : (length + wrap_ - 1) / wrap_;
    }

    std::deque<Line> lines_;
    int64_t wrap_ = 0;
    int64_t end_ = 0;
    bool after_cr_ = false;          // the last indexed character is CR
    std::map<int64_t, int> widths_;  // how many closed lines have each length
};

}  // namespace velko
