// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app_state.h"

namespace velko {

// The help window's text in 'language' (help_language).
QString HelpText(HelpLanguage language);

}  // namespace velko
