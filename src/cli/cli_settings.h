// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace velko {

// What a command-line run takes from the settings file; it writes nothing.
struct CliSettings {
    std::map<int64_t, QString> port_paths;  // the "portN = /path" lines
    int64_t blbaud = 115200;
};

// The portN lines and blbaud of the settings file at 'path', read by the
// window's own rules; a missing or unreadable file gives the defaults.
CliSettings ReadCliSettings(const QString& path);

}  // namespace velko
