// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "app/app.h"
#include "platform/atomic_file.h"

namespace velko {

// Ctrl+S saves what the terminal view shows to a file the user picks, in two
// steps: the window asks for the name here, then takes the view's text and
// hands it to SaveTerminalExport. The text is taken once the name is chosen,
// since reception goes on while the requester is open. Empty when the user
// cancelled or the name was refused (reported).
QString AskTerminalExportPath(App& app);
// Writes 'shown' to 'path', whole or not at all; a failed or short write is
// reported with the error beep, never as saved.
void SaveTerminalExport(App& app, const QString& path, const QString& shown);

// What every export does before it writes: the save requester, then the name
// checked. Empty when the user cancelled or the name was refused (reported).
QString AskExportPath(App& app, const QString& title, const QString& default_name,
                      const QString& patterns);
// Reports how writing 'path' went: "<saved_text>" + path, or the failure with
// the error beep.
void ReportExport(App& app, const QString& path, const FileResult& written,
                  const QString& saved_text);

}  // namespace velko
