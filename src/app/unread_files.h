// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"
#include "platform/atomic_file.h"

namespace velko {

// Start-up: what reading one of the program's own files found. A file that is
// there but could not be read is reported once and left alone for the rest of
// the run, so that its saves do not replace it with defaults or an empty text.
void NoteFileRead(App& app, const QString& name, const FileRead& found);

// False for a file left alone at start-up.
bool MaySave(const App& app, const QString& name);

// The result a save reports for a file it left alone.
FileResult LeftAlone(const App& app, const QString& name);

// Shutdown: one line on stderr for each file left alone, as the window that
// showed the start-up message is gone by then.
void NoteUnsavedFiles(const App& app);
// Shutdown: one line on stderr when saving 'name' failed. A file left alone is
// told by NoteUnsavedFiles, once.
void NoteFailedSave(const App& app, const QString& name, const FileResult& saved);

}  // namespace velko
