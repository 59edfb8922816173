#include "app/startup.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

#include "app/messages.h"
#include "app/settings.h"
#include "app/unread_files.h"
#include "log/log_file.h"
#include "platform/fonts.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"
#include "terminal/buffer_file.h"
#include "terminal/escapes.h"
#include "terminal/history_file.h"
#include "app/terminal_text.h"
#include "terminal/transmit.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/file_requester.h"
#include "ui/title_bar.h"

namespace velko {

namespace {

// The executable must at least be readable as a file; a damaged install is reported, not run.
bool ExecutableReadable() {
    QFile self("/proc/self/exe");
    if (!self.open(QIODevice::ReadOnly)) return false;
    char probe[64];
    return self.read(probe, sizeof probe) > 0;
}

QString HexAsciiCaption(const AppState& s) {
    return s.hexascii_mode == 1 ? QStringLiteral("Log: HEX") : QStringLiteral("Log: ASCII");
}

}  // namespace

void StartUp(App& app) {
    LoadSettings(app);
    app.s.termbaud_default = app.s.termbaud;
    LoadBufferFile(app);
    LoadCommandHistory(app);
    BuildMainWindow(app);
    MainWindow* w = app.w;
    UpdateTitle(app);
    UpdateComButton(app);
    w->Button(kLogButton)->setText(LogButtonCaption(app.s));
    w->Button(kHexAsciiButton)->setText(HexAsciiCaption(app.s));
    w->Button(kEchoButton)->setText(EchoButtonCaption(app.s));
    ResumeLog(app);
    w->Button(kLogButton)->setText(LogButtonCaption(app.s));
    UpdateTitle(app);
    if (!app.s.RxText.isEmpty()) {
        // Whole: the cap applies from the next append on. A "Log resumed" line
        // written just before stays, after the buffer, instead of being lost.
        ReplaceTerminalText(app, app.s.RxText + app.s.TerminalText);
        app.s.TrafficText = DecodeHexEscapes(app.s.RxText);
        BuildStamp(app);
        SystemMessage(app, "Buffer loaded: " + QString::number(app.s.RxText.size()) + " bytes");
    } else {
        BuildStamp(app);
        SystemMessage(app, "Velko ready. Press COM button to connect.");
    }
    w->show();
    w->input->setFocus();
    for (QTimer& t : w->timers) t.start();
}

void RunEventLoop(App& app) {
    if (app.w) app.w->quit_requested = false;
    // The main window does not count for the toolkit's own quitting (its close
    // box is a request the shutdown answers), so without this the first
    // requester or dialog to close would look like the last window closing.
    // The loop ends only through the close box, Alt+X and Alt+R.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
}

void ShutDown(App& app) {
    MainWindow* w = app.w;
    if (w) {
        for (QTimer& t : w->timers) t.stop();
        app.s.win_x = w->x();
        app.s.win_y = w->y();
        app.s.win_w = w->width();
        app.s.win_h = w->height();
    }
    SaveSettings(app);
    SaveBufferFile(app);
    SaveCommandHistory(app);
    NoteUnsavedFiles(app);
    CloseLogFile(app);
    DisconnectPort(app);
    if (app.s.restart_requested == 1 && app.p.restarter) app.p.restarter->restart();
    delete w;
    app.w = nullptr;
}

int RunVelko(int argc, char** argv) {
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
    QtFileRequester files([&app]() -> QWidget* { return app.w; });
    DesktopBrowser browser;
    ProcessRestarter restarter;
    app.p = Platform{&port, &clock, &tone, &files, &browser, &restarter};
    StartUp(app);
    RunEventLoop(app);
    ShutDown(app);
    return 0;
}

}  // namespace velko
