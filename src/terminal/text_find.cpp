// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/text_find.h"

#include <algorithm>

namespace velko {

std::pair<qsizetype, qsizetype> MatchNumber(QStringView text, QStringView needle, qsizetype pos) {
    qsizetype number = 0;
    qsizetype count = 0;
    for (qsizetype i = text.indexOf(needle, 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(needle, i + 1, Qt::CaseInsensitive)) {
        ++count;
        if (i <= pos) number = count;
    }
    return {number, count};
}

qsizetype FindMatch(QStringView text, QStringView needle, qsizetype from, bool backward) {
    if (needle.isEmpty() || needle.size() > text.size()) return -1;
    const qsizetype last = text.size() - needle.size();
    if (!backward) {
        const qsizetype start = from < 0 ? 0 : from + 1;
        qsizetype at = start <= last ? text.indexOf(needle, start, Qt::CaseInsensitive) : -1;
        if (at < 0) at = text.indexOf(needle, 0, Qt::CaseInsensitive);
        return at;
    }
    const qsizetype start = from < 0 ? last : std::min(from - 1, last);
    qsizetype at = start >= 0 ? text.lastIndexOf(needle, start, Qt::CaseInsensitive) : -1;
    if (at < 0) at = text.lastIndexOf(needle, last, Qt::CaseInsensitive);
    return at;
}

}  // namespace velko
