// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstdint>

namespace velko {

// The number of a settings value, a port number or a typed rate: leading
// spaces and tabs, an optional sign, then "$" and hex digits, "%" and binary
// digits, or decimal digits, up to the first character that does not fit.
// No digits gives 0. Values beyond 64 bits stop at INT64_MAX / INT64_MIN.
int64_t ParseNumber(QStringView text);

}  // namespace velko
