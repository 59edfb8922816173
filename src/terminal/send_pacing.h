// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace velko {

// The bytes per second a file goes out at: 'sendpace' when set, else the
// line's own rate at 'baud' (ten bits a byte on the wire).
int64_t FilePace(int64_t sendpace, int64_t baud);

// How many bytes a send paced at 'pace' bytes per second may have handed over
// 'elapsed_ms' after it began: a poll tick's worth at once, then the pace.
int64_t PacedBytes(int64_t pace, int64_t elapsed_ms);

// The length of the first line of 'bytes' with its end (LF, CR LF or a CR
// alone); 0 when its end is not in 'bytes'. A CR that is the last byte ends a
// line only when no more bytes follow ('more' false): an LF may come next.
qsizetype FirstLineLength(QByteArrayView bytes, bool more);

}  // namespace velko
