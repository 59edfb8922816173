// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unread_files.h"

#include <cstdio>

#include "app/messages.h"

namespace velko {

void NoteFileRead(App& app, const QString& name, const FileRead& found) {
    if (found.status != ReadStatus::unreadable) return;
    if (!app.unread_files.emplace(name, found.error).second) return;
    SystemMessage(app, "ERROR: Could not read " + name + ": " + found.error +
                           " - left as it is, not saved at exit");
    ErrorBeep(app);
}

bool MaySave(const App& app, const QString& name) {
    return !app.unread_files.contains(name);
}

FileResult LeftAlone(const App& app, const QString& name) {
    const auto it = app.unread_files.find(name);
    const QString why = it == app.unread_files.end() ? QString() : it->second;
    return {false, "left alone: it could not be read at start-up (" + why + ")"};
}

void NoteUnsavedFiles(const App& app) {
    for (const auto& [name, why] : app.unread_files) {
        std::fprintf(stderr, "velko: %s not saved: it could not be read at start-up (%s)\n",
                     qPrintable(name), qPrintable(why));
    }
}

void NoteFailedSave(const App& app, const QString& name, const FileResult& saved) {
    if (saved.ok || !MaySave(app, name)) return;
    std::fprintf(stderr, "velko: %s not saved: %s\n", qPrintable(name), qPrintable(saved.error));
}

}  // namespace velko
