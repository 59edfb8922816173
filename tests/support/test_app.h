#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "app/app.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"

namespace velko {

// An App wired to fakes, working in a fresh temporary directory so the
// program's files never touch the developer's own.
struct TestApp {
    FakeClock clock;
    FakeSerialPort port{clock};
    FakeTone tone{&clock};
    FakeFileRequester files;
    FakeBrowser browser;
    FakeRestarter restarter;
    App app;
    QTemporaryDir dir;
    QString old_cwd = QDir::currentPath();

    TestApp() {
        app.p = Platform{&port, &clock, &tone, &files, &browser, &restarter};
        QDir::setCurrent(dir.path());
        app.device_root = dir.path();  // no real serial devices in the port list
    }
    virtual ~TestApp() { QDir::setCurrent(old_cwd); }

    // Opens the fake port as COM n the way the COM button would leave it.
    void OpenPort(int64_t n = 1) {
        app.s.port_paths[n] = "/dev/null";  // a character device, so the port counts as present
        app.s.com = n;
        app.p.port->open("/dev/null", app.s.termbaud);
        app.serial_n = n;
        app.s.open_port = n;
    }
};

}  // namespace velko
