// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop_window.h"

#include "platform/home_folder.h"

namespace velko {

void TakeDesktopFolder(AppState& s, int number) {
    if (number < 2) return;
    s.desktop_folder = DesktopFolderName(number);
    const int64_t offset = kDesktopWindowStep * ((number - 2) % kDesktopWindowSteps + 1);
    s.win_x += offset;
    s.win_y += offset;
}

}  // namespace velko
