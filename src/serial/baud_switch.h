// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velko {

// Moves the open port to 'rate': lines still going out are dropped, then the
// port is closed and opened again at the new rate (five attempts, 150 ms
// apart). The port layer sets any rate exactly or refuses it. On failure the
// port stays closed. Either way the COM button and the title show the real
// state afterwards. 1 on success, 0 on failure or when no port is open.
// Closing discards what waits in the driver: SwitchBaud takes it in first.
int ReopenAtBaud(App& app, int64_t rate);

}  // namespace velko
