// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/live_baud.h"

#include "serial/baud_switch.h"
#include "terminal/receive.h"

namespace velko {

int SwitchBaud(App& app, int64_t rate) {
    // Closing discards the driver's input queue.
    if (app.s.open_port != 0) PollReceive(app);
    return ReopenAtBaud(app, rate);
}

}  // namespace velko
