// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// The start of a run as far as the core goes, on a fresh App whose view is
// set: the settings, buffer and history files read, the timers' work set (not
// started), an active log resumed, then the loaded text or the ready message
// with the build stamp, and the folder's warning when there is one.
void StartUpCore(App& app);

// The end of a run: settings, buffer and history written (a failure, or a
// file left alone at start-up, gets a line on stderr: whoever showed the
// messages is about to go), log and port closed, the restart when asked.
void ShutDownCore(App& app);
// Alt+R: the end of this run starts the program again.
void RequestRestart(AppState& s);

}  // namespace velko
