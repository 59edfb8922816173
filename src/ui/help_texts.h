// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// The help window's text: 0 = English, 1 = German (help_language).
QString HelpText(int64_t language);

}  // namespace velko
