#pragma once

#include "app/app.h"

namespace velko {

// The main window's events, each carried to the operation that handles it.
void DispatchMenuEvent(App& app, int event);
void DispatchControlEvent(App& app, int control);
// Timers 1 (50 ms), 2 (2000 ms) and 3 (1000 ms).
void DispatchTimer(App& app, int timer);
// After a layout pass: the shown hex view is drawn again for the new size.
void LayoutChanged(App& app);

}  // namespace velko
