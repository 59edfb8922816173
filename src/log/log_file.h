// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"

namespace velko {

// Which way the text handed to WriteLog went.
enum class LogDirection { sent = 0, received = 1 };

// Log button while logging is off: asks the mode, then the file, opens it for
// appending and stores it in the settings file. A file that cannot be opened
// is reported and logging stays off.
void StartLog(App& app);
// Log button while logging is on.
void StopLog(App& app);
// Start-up: reopens the log named by logfile, as the last run left it.
void ResumeLog(App& app);

// Opens logfile for appending into log_handle.
[[nodiscard]] FileResult OpenLogFile(App& app);
// Writes out what is buffered and closes the log file.
void CloseLogFile(App& app);
// Appends 'text' (UTF-8) when logging is on and the mode lets 'direction' through.
void WriteLog(App& app, const QString& text, LogDirection direction);
// Writes out buffered log text that has waited a flush interval; for a timer.
void FlushLogIfDue(App& app);

QString LogButtonCaption(const AppState& s);
// "yyyymmddhhiiss_log.tpx" for 't'.
QString DefaultLogFileName(const LocalTime& t);
// Why 'path' cannot be a log file (empty when it can): the settings file must
// be able to store it back unchanged, and the program's own files are off limits.
QString LogPathProblem(const QString& path);
// One of the program's own files: by name (a name it writes in whatever
// folder it runs from), or by what the path resolves to.
bool IsOwnFile(const QString& path);

}  // namespace velko
