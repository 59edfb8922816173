// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/asker.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/restarter.h"
#include "platform/serial_port.h"
#include "platform/tone.h"

namespace velko {

// The outside world as the program sees it, the user's answers included.
// Real implementations in the program, recording fakes in tests.
struct Platform {
    SerialPort* port = nullptr;
    Clock* clock = nullptr;
    Tone* tone = nullptr;
    Asker* ask = nullptr;
    Browser* browser = nullptr;
    Restarter* restarter = nullptr;
};

}  // namespace velko
