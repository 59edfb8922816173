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
class LineIndex {
public:
    LineIndex() { Reset(0); }
    // An empty text whose first character will be number 'first'.
    void Reset(int64_t first);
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

private:
    struct Line {
        int64_t start;
        int64_t end;  // for a closed line; the open last line ends at end_
    };
    void Close(int64_t at);
    void Forget(int64_t width);

    std::deque<Line> lines_;
    int64_t end_ = 0;
    bool after_cr_ = false;          // the last indexed character is CR
    std::map<int64_t, int> widths_;  // how many closed lines have each length
};

}  // namespace velko
