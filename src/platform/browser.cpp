// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace velko {

bool DesktopBrowser::open_url(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

}  // namespace velko
