// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/live_baud.h"

#include "serial/baud_switch.h"
#include "terminal/receive.h"

namespace velko {

int SwitchBaud(App& app, int64_t rate) {
    // What came at the old rate is shown before the switch message, and a
    // reopen would discard the driver's input queue.
    if (app.s.open_port != 0) PollReceive(app);
    return MovePortToBaud(app, rate);
}

}  // namespace velko
