// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include "platform/clock.h"

namespace velko {

// 'mask' with %yyyy (four-digit year), %mm, %dd, %hh, %ii (minutes) and %ss
// (two digits each) replaced by the parts of 't'; all other text is copied.
QString FormatTime(QStringView mask, const LocalTime& t);

}  // namespace velko
