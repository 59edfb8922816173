// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"
#include "platform/folder_lock.h"

namespace velko {

class MainWindow;

// The windowed run of w.app(), whose view 'w' is; it is built before the
// files are read and placed by the settings once they are. StartUp reads the
// files, places and shows the window, writes the first messages and starts
// the timers.
void StartUp(MainWindow& w);
// Runs the toolkit's loop until the window is closed, Alt+X or Alt+R.
void RunEventLoop(MainWindow& w);
// The window's geometry into the state, then what must survive is saved, log
// and port closed, and the program restarted when asked.
void ShutDown(MainWindow& w);

// Creates the toolkit, the real platform and the window, then StartUp, the
// loop, ShutDown. 'folder' is the lock on the working folder, released before
// a restart so that the new Velko finds the folder free; 'desktop_folder' is
// its number among the desktop's folders (1 for velko, 2 for velko-2, ...),
// 0 for a folder of the user's choosing; 'folder_warning' is shown at start
// when there is no lock (FolderUnguardedMessage).
int RunVelko(int argc, char** argv, FolderLock& folder, int desktop_folder = 0,
             const QString& folder_warning = {});

}  // namespace velko
