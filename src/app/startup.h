#pragma once

#include "app/app.h"

namespace velko {

// Reads the files, builds and shows the window, writes the first messages and
// starts the timers. The state starts at its defaults (a fresh App).
void StartUp(App& app);
// Runs the toolkit's loop until the window is closed, Alt+X or Alt+R.
void RunEventLoop(App& app);
// Saves what must survive, closes log and port, restarts when asked.
void ShutDown(App& app);

// Creates the toolkit and the real platform, then StartUp, the loop, ShutDown.
int RunVelko(int argc, char** argv);

}  // namespace velko
