// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "app/app.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"
#include "support/recording_view.h"

namespace velko {

// Leaves app's port seam open on COM n at 'baud' as a successful open does:
// the port layer holds it and the state names it.
inline void OpenFakePort(App& app, int64_t n, int64_t baud) {
    app.s.port_paths[n] = "/dev/null";  // a character device, so the port counts as present
    // The fake opens any device unless a test has scripted the open to fail.
    static_cast<void>(app.p.port->open("/dev/null", baud));
    app.serial_n = n;
    app.serial_path = app.s.port_paths[n];
    app.s.open_port = n;
}

// An App wired to fakes and a recording view, working in a fresh temporary
// directory so the program's files never touch the developer's own.
struct TestApp {
    FakeClock clock;
    FakeSerialPort port{clock};
    FakeTone tone{&clock};
    ScriptedAsker ask;
    FakeBrowser browser;
    FakeRestarter restarter;
    App app;
    RecordingView view{app};
    QTemporaryDir dir;
    QString old_cwd = QDir::currentPath();

    TestApp() {
        app.p = Platform{&port, &clock, &tone, &ask, &browser, &restarter};
        app.show_with(view, view);
        QDir::setCurrent(dir.path());
        app.device_root = dir.path();  // no real serial devices in the port list
    }
    virtual ~TestApp() { QDir::setCurrent(old_cwd); }

    // Opens the fake port as COM n the way the COM button would leave it.
    void OpenPort(int64_t n = 1) {
        app.s.com = n;
        OpenFakePort(app, n, app.s.termbaud);
    }
};

}  // namespace velko
