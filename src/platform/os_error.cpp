// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace velko {

QString ErrnoText(int err) {
    // strerror may hand every thread the same buffer, and the reader thread runs beside the
    // window. GNU's strerror_r returns the text, in the buffer or a constant string.
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(err, buffer, sizeof buffer));
}

QString OsErrorText(int err) {
    return QString::number(err) + QStringLiteral(": ") + ErrnoText(err);
}

QString OsErrorHint(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return QStringLiteral(
                "No permission for the port: add your user to the dialout group "
                "(sudo usermod -aG dialout $USER), then log in again.");
        case EBUSY:
            return QStringLiteral(
                "The port is held by another program, e.g. a modem manager probing a freshly "
                "plugged board, or another terminal.");
        default:
            return {};
    }
}

}  // namespace velko
