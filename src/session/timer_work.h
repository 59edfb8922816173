// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// What each tick does. The poll timer: the lost-port check, queued sends, the
// receive poll and the log's flush. The buffer timer: the buffer file's append.
// The status timer: the status line, the port list and a reconnect.
void DispatchTimer(App& app, Timer timer);

}  // namespace velko
