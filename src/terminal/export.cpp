// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/export.h"

#include "app/messages.h"
#include "log/log_file.h"

namespace velko {

namespace {
QString Failed(const QString& path) {
    return QStringLiteral("ERROR: Could not write ") + path;
}
}  // namespace

QString AskExportPath(App& app, const QString& title, const QString& default_name,
                      const QString& patterns) {
    if (!app.p.ask) return {};
    QString path = app.p.ask->save_file(title, default_name, patterns);
    if (path.isEmpty()) return {};
    const QString problem = LogPathProblem(path);
    if (!problem.isEmpty()) {
        SystemMessage(app, Failed(path) + QStringLiteral(": ") + problem);
        ErrorBeep(app);
        return {};
    }
    return path;
}

void ReportExport(App& app, const QString& path, const FileResult& written,
                  const QString& saved_text) {
    if (!written.ok) {
        SystemMessage(app, Failed(path) + QStringLiteral(": ") + written.error);
        ErrorBeep(app);
        return;
    }
    SystemMessage(app, saved_text + path);
}

QString AskTerminalExportPath(App& app) {
    return AskExportPath(app, QStringLiteral("Save log display"),
                         QStringLiteral("velko_export.txt"),
                         QStringLiteral("Text (*.txt)|*.txt|All|*.*"));
}

void SaveTerminalExport(App& app, const QString& path, const QString& shown) {
    // Written whole or not at all: a full disk leaves an earlier export as it was.
    ReportExport(app, path, WriteFileAtomically(path, shown.toUtf8()),
                 QStringLiteral("Log saved: "));
}

}  // namespace velko
