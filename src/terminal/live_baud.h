// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velko {

// The live baud switch: bytes that arrived at the old rate are taken into the
// terminal, then the open port moves to 'rate' (MovePortToBaud). 1 on success,
// 0 on failure or when no port is open.
int SwitchBaud(App& app, int64_t rate);

}  // namespace velko
