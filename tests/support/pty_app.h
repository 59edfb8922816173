// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/pty_port.h"
#include "ui/main_window.h"
#include "ui/windowed.h"

namespace velko {

// The program with its real port layer, clock and window on a pseudo-terminal,
// started as the program starts: COM 7 is the slave, the test plays the device
// on the (raw) master.
struct PtyApp : PtyPortApp {
    MainWindow window{app};

    PtyApp() {
        app.p.clock = &real_clock;
        app.show_with(window, window);
        StartUp(window);
    }
    ~PtyApp() override {
        app.timers.stop();
        app.show_with(view, view);  // the window goes first
    }
};

}  // namespace velko
