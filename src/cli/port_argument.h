// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace velko {

struct PortChoice {
    QString device;   // the serial device to open; empty when there is none
    int64_t com = 0;  // the COM number it stands for, 0 when none
    QString error;    // why there is none: "port not found: COM5 (/dev/ttyUSB4)"
    QString label;    // how messages name it: empty for a COM argument, else the argument
};

// The device a --port argument names: "COMn" (any case) through 'port_paths'
// (the portN lines of the settings file) and then the COM map, a path, or a
// device name under /dev. The device must exist and be a character device.
PortChoice ResolvePortArgument(const QString& arg, const std::map<int64_t, QString>& port_paths);

}  // namespace velko
