#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

#include "platform/clock.h"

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

// "hh:mm:ss.mmm " for 't'.
QString StampText(const LocalTime& t);

// 'text' (received text in display form) with StampText(t) in front of every
// line that starts in it. A line starts with its first character, including a
// CR or lone LF that makes an empty line; the LF of a CR LF pair, also when
// the pair is split between chunks, belongs to the line the CR ended.
QString StampLines(QStringView text, LineStamps& state, const LocalTime& t);

}  // namespace velko
