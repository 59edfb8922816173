// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velko {

// How long an unplugged board may stay away and still be reopened by itself.
constexpr int64_t kReconnectWindowMs = 60000;

// COM n was closed because its device vanished: watch for its return while
// the reconnect key is on.
void NoteLostPort(App& app, int64_t n);
// The user opened or closed a port: a lost one is never reopened after that.
void ForgetLostPort(App& app);
// Reopens the lost port at termbaud, as the COM button would, once its device
// is back within kReconnectWindowMs; after that the chance is gone.
void ReconnectIfBack(App& app);

}  // namespace velko
