// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app_state.h"

namespace velko {

// How far each desktop folder's window opens from the one before when it has no place saved:
// more than a title bar, so the window underneath can still be seen and grabbed.
constexpr int64_t kDesktopWindowStep = 40;
// Steps before the cascade starts again at the first: eight keep every title bar on a small
// (1366 x 768) screen.
constexpr int kDesktopWindowSteps = 8;

// Before the settings are read: a window in desktop folder 'number' (1 for velko, 2 for
// velko-2, ...; 0 for a folder of the user's choosing) that is not the first names its folder
// in the title and opens down and right of the default place; a place saved in its own
// settings file still wins.
void TakeDesktopFolder(AppState& s, int number);

}  // namespace velko
