// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// Which of its two texts the help window shows.
enum class HelpLanguage { english, german };

// The help window's text in 'language'.
QString HelpText(HelpLanguage language);

}  // namespace velko
