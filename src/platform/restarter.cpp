// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/restarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace velko {

bool ProcessRestarter::restart() {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {},
                                   QDir::currentPath());
}

}  // namespace velko
