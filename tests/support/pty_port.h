// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <fcntl.h>

#include "platform/clock.h"
#include "platform/posix_serial_port.h"
#include "support/pty_far_side.h"
#include "support/test_app.h"

namespace velko {

// The program with its real port layer on a pseudo-terminal: the test plays
// the board on the master (raw), and the settings file puts COM 'com' on the
// slave, so the COM button, a reconnect or a start-up find it as a user's
// board. Time stays the fake clock's unless a test takes real_clock.
struct PtyPortApp : TestApp {
    PtyPair pty;
    PosixSerialPort real_port;
    SystemClock real_clock;

    explicit PtyPortApp(int64_t com = 7) {
        app.p.port = &real_port;
        termios raw{};
        tcgetattr(pty.master, &raw);
        cfmakeraw(&raw);
        tcsetattr(pty.master, TCSANOW, &raw);
        WritePortSettings(pty, int(com));
    }
    // Reads on the master return at once when nothing came.
    void MasterNonBlocking() {
        ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    }
    // Runs the real event loop until 'done'; the bound only ends a broken run.
    template <class Done>
    bool RunUntil(Done done, int bound_ms = 120000) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < bound_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

}  // namespace velko
