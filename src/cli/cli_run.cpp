// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

#include "app/app.h"
#include "app/own_files.h"
#include "cli/cli_settings.h"
#include "cli/port_argument.h"
#include "cli/print_view.h"
#include "flash/flash_procedure.h"
#include "flash/flash_read.h"
#include "platform/clock.h"
#include "platform/os_error.h"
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

// Why the file of --flash or --read is the wrong one; empty when it may be
// tried. Asked before the port opens, so the board is not even reset.
QString FileProblem(const CliOptions& o) {
    const QFileInfo info(o.file);
    if (o.mode == CliMode::flash) {
        if (!info.exists()) return QStringLiteral("file not found: ") + o.file;
        if (!info.isFile()) return QStringLiteral("not a regular file: ") + o.file;
        return {};
    }
    if (!info.absoluteDir().exists()) return QStringLiteral("folder not found for ") + o.file;
    if (info.exists() && !info.isFile()) return QStringLiteral("not a regular file: ") + o.file;
    // The new file is renamed into the folder it ends in, which the rename
    // alone asks to be writable: a write-protected file would be replaced
    // without a word. A link to it stays, so the folder asked is the end's.
    const QString target = info.exists()      ? info.canonicalFilePath()
                           : info.isSymLink() ? info.symLinkTarget()
                                              : info.absoluteFilePath();
    // errno of a refused access; 0 when it is allowed.
    const auto refused = [](const QString& path, int how) {
        return ::access(QFile::encodeName(path).constData(), how) == 0 ? 0 : errno;
    };
    const QString folder = QFileInfo(target).absolutePath();
    if (const int err = refused(folder, W_OK | X_OK)) {
        return QStringLiteral("folder not writable for ") + o.file + QStringLiteral(" (") +
               ErrnoText(err) + QStringLiteral(")");
    }
    if (const int err = info.exists() ? refused(target, W_OK) : 0) {
        return QStringLiteral("file not writable: ") + o.file + QStringLiteral(" (") +
               ErrnoText(err) + QStringLiteral(")");
    }
    return {};
}

}  // namespace

CliOutcome RunBoardCommand(const CliOptions& o, LinePrinter& out) {
    const CliSettings settings = ReadCliSettings(QString::fromLatin1(kSettingsFile));
    if (const QString problem = FileProblem(o); !problem.isEmpty()) return Usage(problem);
    const PortChoice port = ResolvePortArgument(o.port, settings.port_paths);
    if (!port.error.isEmpty()) return Usage(port.error);

    SystemClock clock;
    PosixSerialPort serial;
    PrintTone tone(out);
    App app;
    PrintView view(app, out);
    app.show_with(view);
    app.p.port = &serial;
    app.p.clock = &clock;
    app.p.tone = &tone;
    app.s.port_paths = settings.port_paths;
    app.s.com = port.com != 0 ? port.com : kUnlistedDeviceCom;
    app.s.port_paths[app.s.com] = port.device;
    app.port_label = port.label;
    // No terminal to come back to: the port opens at the bootloader's rate.
    app.s.blbaud = o.baud != 0 ? o.baud : settings.blbaud;
    app.s.termbaud = app.s.blbaud;
    app.s.hexfile = o.file;
    app.s.verify = o.verify;

    // The error and the hint that follows it both reach standard error.
    out.begin_group();
    const bool open = ConnectPort(app, app.s.com, app.s.blbaud) == 1;
    out.end_group();
    if (!open) return {kExitFailed, {}};
    bool ok = false;
    if (o.mode == CliMode::flash) {
        ok = RunFlashProcedure(app, RateSetting::command_line).exit == FlashExit::all_ok;
    } else {
        ok = RunReadProcedure(app, o.file, RateSetting::command_line).exit == ReadExit::all_ok;
    }
    DisconnectPort(app);
    return {ok ? kExitOk : kExitFailed, {}};
}

}  // namespace velko
