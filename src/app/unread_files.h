// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <map>

#include "platform/atomic_file.h"

namespace velko {

struct App;

// The program's own files that were there at start-up but could not be read,
// with why: saving over one would put defaults or an empty text in place of
// what the user has, so each is left alone for the rest of the run.
class UnreadFiles {
public:
    // Notes 'name' as unread because of 'why'; false when it was noted before.
    bool note(const QString& name, const QString& why) { return why_.emplace(name, why).second; }
    // False for a file left alone at start-up.
    bool may_save(const QString& name) const { return !why_.contains(name); }
    // The result a save reports for a file it left alone.
    FileResult left_alone(const QString& name) const;
    // Shutdown: one line on stderr for each file left alone, as the window
    // that showed the start-up message is gone by then.
    void tell_unsaved() const;
    // Shutdown: one line on stderr when saving 'name' failed. A file left
    // alone is told by tell_unsaved, once.
    void tell_failed_save(const QString& name, const FileResult& saved) const;

private:
    std::map<QString, QString> why_;
};

// Start-up: what reading one of the program's own files found. A file that is
// there but could not be read is reported once and noted in
// App::unread_files.
void NoteFileRead(App& app, const QString& name, const FileRead& found);

}  // namespace velko
