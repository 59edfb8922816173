// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// Opens a web address with the desktop's default handler.
class Browser {
public:
    virtual ~Browser() = default;
    virtual bool open_url(const QString& url) = 0;
};

class DesktopBrowser : public Browser {
public:
    bool open_url(const QString& url) override;
};

}  // namespace velko
