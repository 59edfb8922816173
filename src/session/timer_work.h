// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// What each tick does. Timer 1 (50 ms): the lost-port check, queued sends,
// the receive poll and the log's flush. Timer 2 (2000 ms): the buffer file's
// append. Timer 3 (1000 ms): the status line, the port list and a reconnect.
void DispatchTimer(App& app, int timer);

}  // namespace velko
