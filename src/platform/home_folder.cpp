// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/home_folder.h"

#include <QDir>

namespace velko {

// Finds a working folder nobody else uses by trying numbered names in turn, creating and locking
// each until a lock succeeds. The lock decides, not whether the folder exists, so a folder left by
// an earlier run is used again.
QString DataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DesktopFolderName(int number) {
    return number == 1 ? QStringLiteral("velko")
                       : QStringLiteral("velko-") + QString::number(number);
}

DesktopFolder ChooseDesktopFolder(const QString& data_home) {
    DesktopFolder d;
    for (int i = 1; i <= kMaxDesktopFolders; ++i) {
        const QString path = data_home + u'/' + DesktopFolderName(i);
        if (!QDir().mkpath(path)) {
            d.error = QStringLiteral("cannot create the folder ") + path;
            return d;
        }
        FolderLockResult lock = LockFolder(path);
        // Only a folder in use leads to the next number. A failure to create or lock one ends the
        // search with its reason.
        if (lock.state == FolderLockState::taken) continue;
        if (lock.state == FolderLockState::failed) {
            d.error = QStringLiteral("cannot lock the folder ") + path + QStringLiteral(": ") +
                      lock.error;
            return d;
        }
        d.path = path;
        d.number = i;
        // The lock must move into the result: left in the local, it would be released on return.
        d.lock = std::move(lock.lock);
        return d;
    }
    d.error = QStringLiteral("every folder from velko to velko-") +
              QString::number(kMaxDesktopFolders) + QStringLiteral(" in ") + data_home +
              QStringLiteral(" is in use");
    return d;
}

}  // namespace velko
