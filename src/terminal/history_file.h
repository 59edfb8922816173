// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"
#include "app/own_files.h"
#include "platform/atomic_file.h"

namespace velko {

// CommandHistory from the history file in the working directory; a missing or
// unreadable file leaves it empty, a damaged one gives what can be read. One
// that is there but cannot be read is reported and left alone for the run.
void LoadCommandHistory(App& app);
// CommandHistory into the history file, replaced as a whole or not at all.
void SaveCommandHistory(App& app);

// The history file at 'path': its entries, none unless *found says it was read.
QStringList ReadCommandHistory(const QString& path, FileRead* found);
// 'entries' into the file at 'path', replaced as a whole or not at all.
[[nodiscard]] FileResult WriteCommandHistory(const QString& path, const QStringList& entries);

// File text <-> entries: one entry per line, newest first, lines end CR LF;
// reading accepts CR, LF or CR LF and skips lines that hold no text.
QStringList ParseHistoryText(QByteArrayView bytes);
QByteArray HistoryFileText(const QStringList& entries);

}  // namespace velko
