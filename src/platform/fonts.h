// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

// Lets the window ask for its fonts by their usual face names on Linux.
void RegisterFontSubstitutions();

}  // namespace velko
