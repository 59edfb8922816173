// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_argument.h"

#include <QRegularExpression>

#include <sys/stat.h>

#include "cli/tty_drivers.h"
#include "serial/com_map.h"

namespace velko {

namespace {

// The COM number a device stands for: its portN line, else the COM map.
int64_t ComOf(const QString& device, const std::map<int64_t, QString>& port_paths) {
    // The map is walked in ascending order, so when two portN lines name the same device the
    // lowest number wins. Paths are compared as text: another spelling of the same device does not
    // match.
    for (const auto& [n, path] : port_paths) {
        if (path == device) return n;
    }
    return ComForDevice(device);
}

}  // namespace

// A caller can test either field: every failure sets 'error' and leaves 'device' empty.
PortChoice ResolvePortArgument(const QString& arg, const std::map<int64_t, QString>& port_paths) {
    // Nine digits always fit the conversion below. A longer number does not match and is taken as
    // a name: COM1234567890 becomes /dev/COM1234567890.
    static const QRegularExpression kCom(QStringLiteral("^COM([0-9]{1,9})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    PortChoice r;
    if (const auto m = kCom.match(arg); m.hasMatch()) {
        r.com = m.captured(1).toLongLong();
        // The pattern lets COM0 and COM000 through, so zero is refused here.
        if (r.com < 1) {
            r.error =
                QStringLiteral("no such port: ") + arg + QStringLiteral(" (ports count from COM1)");
            return r;
        }
        r.device = DevicePathForCom(r.com, port_paths);
        if (r.device.isEmpty()) {
            r.error = QStringLiteral("no device for ") + arg + QStringLiteral(" (add a port") +
                      QString::number(r.com) + QStringLiteral(" line to velko.tpx)");
            return r;
        }
    } else {
        r.device = arg.contains(u'/') ? arg : QStringLiteral("/dev/") + arg;
        r.com = ComOf(r.device, port_paths);
        r.label = arg;
    }
    const QString named =
        r.device == arg ? arg : arg + QStringLiteral(" (") + r.device + QStringLiteral(")");
    struct stat st {};
    // stat follows symbolic links, so a link is judged by the device it leads to.
    // SerialLine::unknown passes the check below: only a definite no refuses the port.
    if (::stat(r.device.toLocal8Bit().constData(), &st) != 0) {
        r.error = QStringLiteral("port not found: ") + named;
    } else if (!S_ISCHR(st.st_mode) || SerialLineOf(st.st_rdev) == SerialLine::no) {
        r.error = QStringLiteral("not a serial device: ") + named;
    }
    // 'com' and 'label' stay filled in, so the refused port can still be named.
    if (!r.error.isEmpty()) r.device.clear();
    return r;
}

}  // namespace velko
