// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windowed.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

#include "app/desktop_window.h"
#include "app/settings.h"
#include "app/title.h"
#include "platform/fonts.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "session/startup.h"
#include "ui/main_window.h"
#include "ui/window_asker.h"

namespace velko {

namespace {

// The executable must at least be readable as a file; a damaged install is reported, not run.
bool ExecutableReadable() {
    QFile self(QStringLiteral("/proc/self/exe"));
    if (!self.open(QIODevice::ReadOnly)) return false;
    char probe[64];
    return self.read(probe, sizeof probe) > 0;
}

// The new Velko takes the folder the moment it starts: let go of it first.
class FolderFreeingRestarter : public Restarter {
public:
    explicit FolderFreeingRestarter(FolderLock& folder) : folder_(folder) {}
    bool restart() override {
        folder_.release();
        return real_.restart();
    }

private:
    FolderLock& folder_;
    ProcessRestarter real_;
};

}  // namespace

void StartUp(MainWindow& w) {
    App& app = w.app();
    StartUpCore(app);
    w.Place();
    RefreshPortList(app);
    UpdateTitle(app);
    w.show();
    w.input->setFocus();
    app.timers.start();
}

void RunEventLoop(MainWindow& w) {
    w.quit_requested = false;
    // The main window does not count for the toolkit's own quitting (its close
    // box is a request the shutdown answers), so without this the first
    // requester or dialog to close would look like the last window closing.
    // The loop ends only through the close box, Alt+X and Alt+R.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
}

void ShutDown(MainWindow& w) {
    App& app = w.app();
    app.timers.stop();
    KeepWindowPlace(app.s, w.x(), w.y(), w.width(), w.height());
    ShutDownCore(app);
}

int RunVelko(int argc, char** argv, FolderLock& folder, int desktop_folder,
             const QString& folder_warning) {
    QApplication qapp(argc, argv);
    if (!ExecutableReadable()) {
        std::fprintf(stderr, "Velko: the program file cannot be read; please reinstall.\n");
        return 1;
    }
    RegisterFontSubstitutions();
    SystemClock clock;
    PosixSerialPort port;
    AlsaTone tone(clock);
    App app;
    TakeDesktopFolder(app.s, desktop_folder);
    MainWindow window(app);
    app.show_with(window, window);
    WindowAsker ask(window);
    DesktopBrowser browser;
    FolderFreeingRestarter restarter(folder);
    app.p = Platform{&port, &clock, &tone, &ask, &browser, &restarter};
    app.folder_warning = folder_warning;
    StartUp(window);
    RunEventLoop(window);
    ShutDown(window);
    return 0;
}

}  // namespace velko
