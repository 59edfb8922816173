// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>

#include <cstdio>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/cli_texts.h"
#include "platform/folder_lock.h"
#include "platform/graphical_session.h"
#include "platform/home_folder.h"
#include "ui/windowed.h"

using namespace velko;

namespace {

int UsageError(const QString& error) {
    std::fputs(qPrintable(UsageErrorText(error)), stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const CliParse parsed = ParseCommandLine(ArgumentsOf(argc, argv));
    if (!parsed.ok()) return UsageError(parsed.error);
    const CliOptions& o = parsed.options;
    switch (o.mode) {
        case CliMode::help:
            std::fputs(qPrintable(HelpText()), stdout);
            return kExitOk;
        case CliMode::version:
            std::puts(qPrintable(VersionLine()));
            return kExitOk;
        case CliMode::flash:
        case CliMode::read: {
            LinePrinter out = LinePrinter::ForStdio();
            const CliOutcome run = RunBoardCommand(o, out);
            return run.status == kExitUsage ? UsageError(run.usage_error) : run.status;
        }
        case CliMode::window:
            break;
    }
    // Before the folder is locked or made: without a display the toolkit would abort.
    if (!GraphicalSessionGiven()) {
        std::fprintf(stderr, "%s\n", qPrintable(NoDisplayMessage()));
        return kExitFailed;
    }
    FolderLock folder;
    QString folder_warning;
    int desktop_folder = 0;
    if (o.desktop) {
        DesktopFolder home = ChooseDesktopFolder(DataHome());
        if (home.path.isEmpty()) {
            std::fprintf(stderr, "velko: %s\n", qPrintable(home.error));
            return kExitFailed;
        }
        QDir::setCurrent(home.path);
        folder = std::move(home.lock);
        desktop_folder = home.number;
    } else {
        FolderLockResult here = LockFolder(QStringLiteral("."));
        if (here.state == FolderLockState::taken) {
            std::fprintf(stderr, "%s\n", qPrintable(FolderTakenMessage(here.holder_pid)));
            return kExitFailed;
        }
        // A folder that cannot hold a lock file is used all the same, unguarded,
        // and the window says so.
        if (here.state == FolderLockState::failed) {
            folder_warning = FolderUnguardedMessage(here.error);
        }
        folder = std::move(here.lock);
    }
    return RunVelko(argc, argv, folder, desktop_folder, folder_warning);
}
