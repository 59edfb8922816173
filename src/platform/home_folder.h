// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/folder_lock.h"

namespace velko {

// ${XDG_DATA_HOME:-~/.local/share}: where a program started from the desktop
// keeps its files. A relative XDG_DATA_HOME counts as unset.
QString DataHome();

// velko, velko-2, velko-3, ...: one folder for each board used at once.
constexpr int kMaxDesktopFolders = 99;

// "velko" for the first, "velko-2" for the second, ...
QString DesktopFolderName(int number);

struct DesktopFolder {
    QString path;    // the folder to work in, created when missing; empty on failure
    int number = 0;  // 1 for velko, 2 for velko-2, ...; 0 on failure
    FolderLock lock;
    QString error;  // why there is none
};

// The first folder of velko, velko-2, ... under 'data_home' that no other
// Velko holds, created when missing and locked for this process.
DesktopFolder ChooseDesktopFolder(const QString& data_home);

}  // namespace velko
