// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// What each tick does. The poll timer: the lost-port check, queued sends, the
// receive poll (unless a step waits for its frame's end), a running command
// sequence, a file going out and the log's flush. The buffer timer: the buffer
// file's append. The status timer: the status line, the port list, a reconnect
// and the sequence file when it changed.
void DispatchTimer(App& app, Timer timer);

// Between the ticks, input that arrives at the port is taken at once (at most
// once a frame) while the timers run; stopped with the core.
void StartReceiveWake(App& app);
void StopReceiveWake(App& app);

}  // namespace velko
