// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/startup.h"

#include <cstdio>

#include "app/messages.h"
#include "app/settings.h"
#include "app/terminal_text.h"
#include "app/unread_files.h"
#include "log/log_file.h"
#include "serial/connection.h"
#include "session/timer_work.h"
#include "terminal/ansi_filter.h"
#include "terminal/buffer_file.h"
#include "terminal/escapes.h"
#include "terminal/history_file.h"
#include "terminal/macros.h"

namespace velko {

void StartUpCore(App& app) {
    LoadSettings(app);
    LoadBufferFile(app);
    LoadCommandHistory(app);
    app.timers.set_work([&app](Timer timer) { DispatchTimer(app, timer); });
    StartReceiveWake(app);
    ResumeLog(app);
    if (!app.s.RxText.isEmpty()) {
        // Whole: the cap applies from the next append on. A "Log resumed" line
        // written just before stays, after the buffer, instead of being lost.
        if (app.s.ansi) {
            const ShownText shown = FilterDisplayForm(app.s.RxText);
            PutInFrontOfTerminal(app, QString::fromLatin1(shown.text), shown.runs);
        } else {
            PutInFrontOfTerminal(app, app.s.RxText);
        }
        app.s.TrafficText = DecodeHexEscapes(app.s.RxText);
        SystemMessage(app, BuildStampText());
        SystemMessage(app, QStringLiteral("Buffer loaded: ") +
                               QString::number(app.s.RxText.size()) + QStringLiteral(" bytes"));
    } else {
        SystemMessage(app, BuildStampText());
        SystemMessage(app, QStringLiteral("Velko ready. Press COM button to connect."));
    }
    if (!app.folder_warning.isEmpty()) {
        SystemMessage(app, QStringLiteral("WARNING: ") + app.folder_warning);
    }
    LoadMacros(app);  // its problems are told after the ready message
}

void ShutDownCore(App& app) {
    // The window is closing: a failed save is told where the files left alone are.
    app.unread_files.tell_failed_save(QString::fromLatin1(kSettingsFile), SaveSettings(app));
    app.unread_files.tell_failed_save(kBufferFileName,
                                      SaveBufferFile(app.s.RxText, app.unread_files));
    SaveCommandHistory(app);
    app.unread_files.tell_unsaved();
    CloseLogFile(app);
    DisconnectPort(app);
    StopReceiveWake(app);
    if (app.s.restart_requested && app.p.restarter) app.p.restarter->restart();
}

void RequestRestart(AppState& s) {
    s.restart_requested = true;
}

}  // namespace velko
