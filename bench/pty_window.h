// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

#include "platform/clock.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "support/pty_far_side.h"
#include "support/started_window.h"

namespace velko {

// The window on its real port layer and clock, COM7 a pseudo-terminal whose
// master (raw, non-blocking) the benchmark reads as the board would.
struct PtyWindow {
    PtyPair pty;
    PosixSerialPort port;
    SystemClock clock;
    StartedWindow t{[this](StartedWindow& w) {
        w.app.p.port = &port;
        w.app.p.clock = &clock;
        MakeMasterRawNonBlocking(pty);
        WritePortSettings(pty, 7);
    }};

    // Presses the COM button; says on stderr why not when COM7 did not open.
    bool Open() {
        if (!pty.ok()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return false;
        }
        ToggleConnection(t.app);
        if (t.app.s.open_port != 7) {
            std::fprintf(stderr, "COM7 did not open\n");
            return false;
        }
        return true;
    }
};

}  // namespace velko
