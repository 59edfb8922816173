// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <utility>

namespace velko {

// Where the next match of 'needle' starts in 'text', case-insensitively:
// forward from just after 'from', backward from just before it, wrapping
// round the end; -1 when there is none. 'from' -1 searches from the start
// (forward) or the end (backward).
qsizetype FindMatch(QStringView text, QStringView needle, qsizetype from, bool backward);

// 1-based number of the match at 'pos' and the count of all matches.
std::pair<qsizetype, qsizetype> MatchNumber(QStringView text, QStringView needle, qsizetype pos);

}  // namespace velko
