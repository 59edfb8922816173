// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "app/app_state.h"

namespace velko {

// What gives COM numbers their devices besides the fixed map of com_map.h.
struct PortLines {
    // The portN lines the user wrote: the path as written, never changed by Velko.
    const std::map<int64_t, QString>& by_hand;
    // The portN lines Velko wrote when a USB adapter was opened: the
    // /dev/serial link that names that adapter wherever the kernel puts it.
    const std::map<int64_t, QString>& remembered;
    // The stableports key: remembered lines count, a device the fixed map would
    // put on a number that a line holds moves to a free one, and a device a
    // line already shows keeps no second number.
    bool stable = false;
};
PortLines PortLinesOf(const AppState& s);

// A COM number whose device is there, as the probe found it.
struct MappedPort {
    int64_t com = 0;
    QString path;         // what opening COM n opens
    QString shown;        // after "COMn " in the port list: "ttyUSB0 USB Serial"
    QString tool_tip;     // with stableports, the adapter and the device COM n opens
    QString tty;          // the fixed map's tty behind it ("ttyUSB0"); empty when none
                          // (and for a line's device without stableports)
    QString stable_name;  // with stableports, the link a USB adapter is remembered by
};

// Every COM number whose device is there, in ascending order, as 'lines' and
// the fixed map give them over the tree at 'root' (see port_probe.h).
std::vector<MappedPort> MapPorts(const PortLines& lines, const QString& root);
const MappedPort* FindPort(const std::vector<MappedPort>& ports, int64_t n);

// What opening COM n opens, its device there or not: its line's path, the
// device the map gives it, or the fixed map's; empty when COM n has none
// (with stableports, a number whose fixed device shows under another).
QString ComDevicePath(const PortLines& lines, const QString& root, int64_t n);

// Every COM number that a line or the map gives a device, with that device's
// path: what the command line resolves a COM number through.
std::map<int64_t, QString> PortPathsOf(const PortLines& lines, const QString& root);

// With stableports, the open COM n becomes a remembered line naming its USB
// adapter when no line holds the number yet; true when a line was added.
bool RememberAdapter(AppState& s, const QString& root, int64_t n);

// Without the stableports key: COM n exists, and what the list shows after "COM n ".
bool PortExists(int64_t n, const std::map<int64_t, QString>& by_hand,
                const QString& root = QStringLiteral("/"));
QString PortDescription(int64_t n, const std::map<int64_t, QString>& by_hand,
                        const QString& root = QStringLiteral("/"));

}  // namespace velko
