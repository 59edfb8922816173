// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velko {

// Moves the open port to 'rate': lines still going out are dropped, then the
// rate of the open port is changed in place, so DTR never drops and the board
// is not reset. Only when the driver refuses that is the port closed and
// opened again at the new rate (five attempts, 150 ms apart); on failure it
// stays closed. The port layer sets any rate exactly or refuses it. Either way
// the COM button and the title show the real state afterwards. 1 on success,
// 0 on failure or when no port is open.
// A reopen discards what waits in the driver: SwitchBaud takes it in first.
int MovePortToBaud(App& app, int64_t rate);

}  // namespace velko
