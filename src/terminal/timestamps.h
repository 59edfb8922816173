// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "app/line_stamps.h"
#include "app/text_runs.h"
#include "platform/clock.h"

namespace velko {

// "hh:mm:ss.mmm " for 't'.
QString StampText(const LocalTime& t);

// 'text' (received text in display form) with StampText(t) in front of every
// line that starts in it. A line starts with its first character, including a
// CR or lone LF that makes an empty line; the LF of a CR LF pair, also when
// the pair is split between chunks, belongs to the line the CR ended.
QString StampLines(QStringView text, LineStamps& state, const LocalTime& t);
// The same, and 'styled' (runs numbered from text's first character, in order)
// moved onto the stamped text; the stamps themselves take no style.
QString StampLines(QStringView text, LineStamps& state, const LocalTime& t,
                   std::vector<TextRun>& styled);

}  // namespace velko
