// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velko {

// Where the received text stands between chunks, so a line split over
// several chunks is stamped once, with the time of its first character.
struct LineStamps {
    bool line_open = false;  // the current line already has its stamp
    bool after_cr = false;   // the last character was CR: a following LF ends the same line
    // TerminalText's append count and length after the last stamped chunk; when
    // either moved, other text (a system message, an echo, Clear) came between.
    int64_t appended_mark = -1;
    int64_t size_mark = -1;
};

}  // namespace velko
