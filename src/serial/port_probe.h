// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace velko {

// What dev/ and sys/ tell about serial devices, without opening any of them.
// 'root' stands for "/" (the tree holding dev/ and sys/) so tests can probe a
// made-up tree.

// 'absolute' ("/dev/ttyUSB0") in the tree at 'root'.
QString UnderRoot(const QString& root, const QString& absolute);
// How the system names 'path' of the tree at 'root' ("/dev/ttyUSB0"); a path
// outside the tree as it is.
QString SystemPath(const QString& root, const QString& path);

// The path (symlinks followed) names a character device.
bool DeviceIsCharDevice(const QString& path);

// A sysfs attribute: its first few hundred bytes, or nothing when unreadable.
std::optional<QByteArray> ReadSysfsAttribute(const QString& path);

// The fixed map's tty 'name' ("ttyUSB0") is there: a character device in dev/
// and, for a ttyS port, a UART the kernel found behind it.
bool TtyPresent(const QString& root, const QString& name);

// The fixed map's tty in dev/ that 'path' is or leads to through symbolic
// links ("ttyUSB0" for a /dev/serial/by-id link), or empty.
QString TtyBehind(const QString& root, const QString& path);

// The links in dev/serial/'folder' ("by-id", "by-path") by the tty each leads
// to, named as the system names them ("/dev/serial/by-id/usb-..."); of several
// links to one tty, the first by name.
std::map<QString, QString> SerialLinks(const QString& root, const QString& folder);

}  // namespace velko
