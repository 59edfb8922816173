// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// Open-file and save-file requesters. 'patterns' is label|pattern pairs joined
// by vertical bars, e.g. "HEX files|*.hex|All files|*.*". An empty result
// means the user cancelled.
class FileRequester {
public:
    virtual ~FileRequester() = default;
    virtual QString open_file(const QString& title, const QString& default_name,
                              const QString& patterns) = 0;
    virtual QString save_file(const QString& title, const QString& default_name,
                              const QString& patterns) = 0;
};

}  // namespace velko
