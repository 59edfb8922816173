#include "terminal/export.h"

#include "app/messages.h"
#include "log/log_file.h"
#include "platform/atomic_file.h"

namespace velko {

void ExportTerminalText(App& app, const std::function<QString()>& shown_text) {
    if (!app.p.files) return;
    const QString path = app.p.files->save_file(QStringLiteral("Save log display"),
                                                QStringLiteral("velko_export.txt"),
                                                QStringLiteral("Text (*.txt)|*.txt|All|*.*"));
    if (path.isEmpty()) return;
    const QString failed = "ERROR: Could not write " + path;
    const QString problem = LogPathProblem(path);
    if (!problem.isEmpty()) {
        SystemMessage(app, failed + ": " + problem);
        ErrorBeep(app);
        return;
    }
    // Written whole or not at all: a full disk leaves an earlier export as it was.
    const FileResult written = WriteFileAtomically(path, shown_text().toUtf8());
    if (!written.ok) {
        SystemMessage(app, failed + ": " + written.error);
        ErrorBeep(app);
        return;
    }
    SystemMessage(app, "Log saved: " + path);
}

}  // namespace velko
