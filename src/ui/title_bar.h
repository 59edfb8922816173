#pragma once

#include "app/app.h"

namespace velko {

// Rebuilds the main window's title from the state.
void UpdateTitle(App& app);
// Rebuilds the status line; only timer 3 calls it.
void UpdateStatusLine(App& app);

}  // namespace velko
