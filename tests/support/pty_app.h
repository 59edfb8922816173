#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <termios.h>

#include "app/startup.h"
#include "platform/clock.h"
#include "platform/posix_serial_port.h"
#include "support/pty_pair.h"
#include "support/test_app.h"
#include "ui/main_window.h"

namespace velko {

// The program with its real port layer, clock and window on a pseudo-terminal:
// COM 7 is the slave, the test plays the device on the (raw) master.
struct PtyApp : TestApp {
    PtyPair pty;
    PosixSerialPort real_port;
    SystemClock real_clock;
    PtyApp() {
        app.p.port = &real_port;
        app.p.clock = &real_clock;
        struct termios raw {};
        tcgetattr(pty.master, &raw);
        cfmakeraw(&raw);
        tcsetattr(pty.master, TCSANOW, &raw);
        QFile settings("velko.tpx");
        settings.open(QIODevice::WriteOnly);
        settings.write("com = 7\r\nport7 = " + pty.slave_path.toUtf8() + "\r\n");
        settings.close();
        StartUp(app);
    }
    ~PtyApp() override {
        for (QTimer& timer : app.w->timers) timer.stop();
        delete app.w;
        app.w = nullptr;
    }
    // Runs the real event loop until 'done' or a generous safety bound; done().
    template <class Done>
    bool RunUntil(Done done, int bound_ms = 120000) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < bound_ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

}  // namespace velko
