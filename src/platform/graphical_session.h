// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

// Whether the environment names a display for the window: DISPLAY or WAYLAND_DISPLAY, or a
// toolkit platform chosen by hand (QT_QPA_PLATFORM, as for the offscreen one). Without any
// of these the toolkit could only abort.
bool GraphicalSessionGiven();

}  // namespace velko
