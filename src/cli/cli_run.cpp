// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_run.h"

#include <QDir>
#include <QFileInfo>

#include "app/app.h"
#include "app/own_files.h"
#include "cli/cli_settings.h"
#include "cli/port_argument.h"
#include "cli/print_view.h"
#include "flash/flash_procedure.h"
#include "flash/flash_read.h"
#include "platform/clock.h"
#include "platform/posix_serial_port.h"
#include "serial/connection.h"

namespace velko {

namespace {

// A device named by its path that neither a portN line nor the COM map puts
// on a number gets one past every port the window lists.
constexpr int64_t kUnlistedDeviceCom = kMaxComNumber + 1;

CliOutcome Usage(const QString& error) {
    return {kExitUsage, error};
}

}  // namespace

CliOutcome RunBoardCommand(const CliOptions& o, LinePrinter& out) {
    const CliSettings settings = ReadCliSettings(QString::fromLatin1(kSettingsFile));
    if (o.mode == CliMode::flash && !QFileInfo::exists(o.file))
        return Usage("file not found: " + o.file);
    if (o.mode == CliMode::read && !QFileInfo(o.file).absoluteDir().exists())
        return Usage("folder not found for " + o.file);
    const PortChoice port = ResolvePortArgument(o.port, settings.port_paths);
    if (!port.error.isEmpty()) return Usage(port.error);

    SystemClock clock;
    PosixSerialPort serial;
    PrintTone tone(out);
    App app;
    PrintView view(app, out);
    app.view = &view;
    app.p.port = &serial;
    app.p.clock = &clock;
    app.p.tone = &tone;
    app.s.port_paths = settings.port_paths;
    app.s.com = port.com != 0 ? port.com : kUnlistedDeviceCom;
    app.s.port_paths[app.s.com] = port.device;
    // No terminal to come back to: the port opens at the bootloader's rate.
    app.s.blbaud = o.baud != 0 ? o.baud : settings.blbaud;
    app.s.termbaud = app.s.blbaud;
    app.s.hexfile = o.file;
    app.s.verify = o.verify ? 1 : 0;

    if (ConnectPort(app, app.s.com, app.s.blbaud) != 1) return {kExitFailed, {}};
    bool ok = false;
    if (o.mode == CliMode::flash)
        ok = RunFlashProcedure(app, RateSetting::command_line).exit == FlashExit::all_ok;
    else
        ok = RunReadProcedure(app, o.file, RateSetting::command_line).exit == ReadExit::all_ok;
    DisconnectPort(app);
    return {ok ? kExitOk : kExitFailed, {}};
}

}  // namespace velko
