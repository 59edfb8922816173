// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unread_files.h"

#include <cstdio>

#include "app/app.h"
#include "app/messages.h"

namespace velko {

void NoteFileRead(App& app, const QString& name, const FileRead& found) {
    if (found.status != ReadStatus::unreadable) return;
    if (!app.unread_files.note(name, found.error)) return;
    SystemMessage(app, QStringLiteral("ERROR: Could not read ") + name + QStringLiteral(": ") +
                           found.error + QStringLiteral(" - left as it is, not saved at exit"));
    ErrorBeep(app);
}

FileResult UnreadFiles::left_alone(const QString& name) const {
    const auto it = why_.find(name);
    const QString why = it == why_.end() ? QString() : it->second;
    return {false, QStringLiteral("left alone: it could not be read at start-up (") + why +
                       QStringLiteral(")")};
}

void UnreadFiles::tell_unsaved() const {
    for (const auto& [name, why] : why_) {
        std::fprintf(stderr, "velko: %s not saved: it could not be read at start-up (%s)\n",
                     qPrintable(name), qPrintable(why));
    }
}

void UnreadFiles::tell_failed_save(const QString& name, const FileResult& saved) const {
    if (saved.ok || !may_save(name)) return;
    std::fprintf(stderr, "velko: %s not saved: %s\n", qPrintable(name), qPrintable(saved.error));
}

}  // namespace velko
