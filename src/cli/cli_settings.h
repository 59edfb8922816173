// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace velko {

// What a command-line run takes from the settings file; it writes nothing.
struct CliSettings {
    // The user's "portN = /path" lines; with stableports, every number the
    // window's port list gives a device as well, and the remembered adapters.
    std::map<int64_t, QString> port_paths;
    int64_t blbaud = 115200;
};

// The portN lines and blbaud of the settings file at 'path', read by the
// window's own rules over the device tree at 'device_root' (see
// serial/port_probe.h); a missing or unreadable file gives the defaults.
CliSettings ReadCliSettings(const QString& path, const QString& device_root = QStringLiteral("/"));

}  // namespace velko
