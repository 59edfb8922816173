// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_file.h"

#include <QFileInfo>

#include "app/messages.h"
#include "app/own_files.h"
#include "app/parse_number.h"
#include "app/settings.h"
#include "app/time_format.h"
#include "app/title.h"
#include "log/log_writer.h"

namespace velko {

namespace {

int64_t NowMs(App& app) {
    return app.p.clock ? app.p.clock->now_ms() : 0;
}

// The file was deleted, renamed or replaced under the log: what follows would
// go where nobody finds it, so logging stops as if the Log button had stopped
// it, and the next start does not resume it either.
void StopLostLog(App& app, const QString& path) {
    app.s.log_active = false;
    app.s.log_handle.reset();
    const FileResult saved = SaveSettings(app);
    SystemMessage(app, QStringLiteral("ERROR: Log stopped: ") + path +
                           QStringLiteral(" was deleted, renamed or replaced"));
    ErrorBeep(app);
    // The old file still names the log, so the next start would resume it.
    ReportSettingsSave(app, saved);
    UpdateTitle(app);
}

// 'w' may be the open log, which this can end; it is not used afterwards.
void ReportWriteError(App& app, LogWriter& w) {
    if (w.gone()) {
        StopLostLog(app, QString(w.path()));
        return;
    }
    if (w.error_reported) return;
    w.error_reported = true;
    SystemMessage(app, QStringLiteral("ERROR: Log write failed: ") + w.path() +
                           QStringLiteral(": ") + w.error());
    ErrorBeep(app);
}

// Shared by a fresh start and a resume: opens the file or says why not.
bool OpenChecked(App& app, const QString& path, const QString& failed_prefix) {
    const QString problem = LogPathProblem(path);
    if (!problem.isEmpty()) {
        SystemMessage(app, failed_prefix + path + QStringLiteral(": ") + problem);
        ErrorBeep(app);
        return false;
    }
    const QString previous = app.s.logfile;
    app.s.logfile = path;
    const FileResult opened = OpenLogFile(app);
    if (!opened.ok) {
        app.s.logfile = previous;
        SystemMessage(app, failed_prefix + path + QStringLiteral(": ") + opened.error);
        ErrorBeep(app);
        return false;
    }
    return true;
}

}  // namespace

bool IsOwnFile(const QString& path) {
    const QFileInfo chosen(path);
    for (const QString& own :
         {QString::fromLatin1(kSettingsFile), kBufferFileName, kHistoryFileName, kMacroFileName}) {
        if (chosen.fileName() == own) return true;
        const QFileInfo mine(own);
        if (chosen.exists() && mine.exists() &&
            chosen.canonicalFilePath() == mine.canonicalFilePath())
            return true;
    }
    return false;
}

QString LogButtonCaption(const AppState& s) {
    return s.log_active ? QStringLiteral("Log is ON") : QStringLiteral("Log is OFF");
}

QString DefaultLogFileName(const LocalTime& t) {
    return FormatTime(u"%yyyy%mm%dd%hh%ii%ss", t) + QStringLiteral("_log.tpx");
}

QString LogPathProblem(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("no file name");
    // The settings file cuts a value at ";", ends it at a line break and trims
    // blanks, so such a path would come back as another file at the next start.
    if (path.contains(u';') || path.contains(u'\r') || path.contains(u'\n'))
        return QStringLiteral("the name must not contain \";\" or a line break");
    if (path.front() == u' ' || path.back() == u' ')
        return QStringLiteral("the name must not begin or end with a blank");
    if (IsOwnFile(path)) return QStringLiteral("this is one of Velko's own files");
    return {};
}

FileResult OpenLogFile(App& app) {
    if (app.s.logfile.isEmpty()) return {false, QStringLiteral("no file name")};
    CloseLogFile(app);
    QString error;
    app.s.log_handle = LogWriter::Open(app.s.logfile, &error);
    if (!app.s.log_handle) return {false, error};
    return {true, {}};
}

void CloseLogFile(App& app) {
    if (!app.s.log_handle) return;
    const std::shared_ptr<LogWriter> w = std::move(app.s.log_handle);
    app.s.log_handle.reset();
    if (!w->close()) ReportWriteError(app, *w);
}

void WriteLog(App& app, const QString& text, LogDirection direction) {
    if (!app.s.log_active) return;
    if (app.s.log_mode == LogMode::rx_only && direction == LogDirection::sent) return;
    if (app.s.log_mode == LogMode::tx_only && direction == LogDirection::received) return;
    LogWriter* w = app.s.log_handle.get();
    if (!w) return;
    if (!w->append(text.toUtf8(), NowMs(app))) ReportWriteError(app, *w);
}

void FlushLogIfDue(App& app) {
    LogWriter* w = app.s.log_handle.get();
    if (!w) return;
    if (!w->flush_if_due(NowMs(app))) ReportWriteError(app, *w);
}

void StartLog(App& app) {
    if (!app.p.ask) return;
    const std::optional<QString> answer = app.p.ask->line(
        QStringLiteral("Log Mode"), QStringLiteral("0 = All   1 = RX only   2 = TX only"),
        QString::number(int64_t(app.s.log_mode)));
    if (!answer || answer->isEmpty()) return;
    const int64_t n = ParseNumber(*answer);
    const LogMode mode = n >= 0 && n <= int64_t(LogMode::tx_only) ? LogMode(n) : LogMode::all;
    app.s.log_mode = mode;

    const LocalTime now = app.p.clock ? app.p.clock->local_now() : LocalTime{};
    const QString path =
        app.p.ask->save_file(QStringLiteral("Select log file"), DefaultLogFileName(now),
                             QStringLiteral("Log (*.tpx)|*.tpx|Text (*.txt)|*.txt|All|*.*"));
    if (path.isEmpty()) return;
    if (!OpenChecked(app, path, QStringLiteral("ERROR: Log not started: "))) return;
    app.s.log_active = true;
    // A settings file that cannot be written costs the resume at the next start.
    const FileResult saved = SaveSettings(app);
    SystemMessage(app, QStringLiteral("Log started: ") + path + QStringLiteral("  mode=") +
                           QString::number(int64_t(mode)));
    ReportSettingsSave(app, saved);
}

void StopLog(App& app) {
    app.s.log_active = false;
    CloseLogFile(app);
    // A settings file that cannot be written still names the log for the next start.
    const FileResult saved = SaveSettings(app);
    SystemMessage(app, QStringLiteral("Log stopped."));
    ReportSettingsSave(app, saved);
}

void ResumeLog(App& app) {
    if (app.s.logfile.isEmpty()) return;
    const QString path = app.s.logfile;
    if (!OpenChecked(app, path, QStringLiteral("ERROR: Log not resumed: "))) return;
    app.s.log_active = true;
    SystemMessage(app, QStringLiteral("Log resumed: ") + path);
}

}  // namespace velko
