// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>

namespace velko {

// Whether COM ports exist, and what to show for them, without opening any
// device. 'root' stands for "/" (the tree holding dev/ and sys/) so tests can
// probe a made-up tree; override paths are taken as they are, not under 'root'.

// The path (symlinks followed) names a character device.
bool DeviceIsCharDevice(const QString& path);

// COM n's device is there: its path is a character device and, for a ttyS
// port, the kernel found a UART behind it.
bool PortExists(int64_t n, const std::map<int64_t, QString>& overrides,
                const QString& root = QStringLiteral("/"));

// What the port list shows after "COM n ": the device's name and, for a USB
// adapter, its product text ("ttyACM0 Arduino Nano"); empty when COM n does not
// exist.
QString PortDescription(int64_t n, const std::map<int64_t, QString>& overrides,
                        const QString& root = QStringLiteral("/"));

}  // namespace velko
