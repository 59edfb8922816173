// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tty_drivers.h"

#include <QByteArray>
#include <QList>

#include <sys/sysmacros.h>

#include "platform/atomic_file.h"

namespace velko {

namespace {

constexpr char kDriversFile[] = "/proc/tty/drivers";
constexpr qint64 kDriversReadLimit = 1 << 16;  // a few dozen short lines

// Both ends count: "64-111" takes minors 64 to 111, and "64" takes 64 alone. ok_to stays false
// without a dash, so it is asked only when there is one. Text that is no number matches nothing.
bool InRange(const QByteArray& range, unsigned minor) {
    const qsizetype dash = range.indexOf('-');
    bool ok_from = false;
    bool ok_to = false;
    const uint from = range.left(dash < 0 ? range.size() : dash).toUInt(&ok_from);
    const uint to = dash < 0 ? from : range.sliced(dash + 1).toUInt(&ok_to);
    return ok_from && (dash < 0 || ok_to) && minor >= from && minor <= to;
}

// The types of a line to a board; the others are the system's own terminals.
bool IsLineType(const QByteArray& type) {
    return type == "serial" || type == "pty:slave";
}

}  // namespace

SerialLine SerialLineIn(QByteArrayView drivers, unsigned major, unsigned minor) {
    for (const QByteArray& line : drivers.toByteArray().split('\n')) {
        // The columns are padded with runs of blanks; simplified() makes each run one space, so
        // the fields keep fixed places.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5) continue;
        bool ok = false;
        // toUInt gives 0 on failure, so without 'ok' a malformed field would pass for major 0.
        if (f[2].toUInt(&ok) != major || !ok || !InRange(f[3], minor)) continue;
        return IsLineType(f[4]) ? SerialLine::yes : SerialLine::no;
    }
    // A device without a terminal driver, such as /dev/null, ends here.
    return SerialLine::no;
}

SerialLine SerialLineOf(dev_t device) {
    bool ok = false;
    const QByteArray drivers =
        ReadFileLimited(QString::fromLatin1(kDriversFile), kDriversReadLimit, &ok);
    // An empty table would turn every device into a no, so it counts as unreadable.
    if (!ok || drivers.isEmpty()) return SerialLine::unknown;
    return SerialLineIn(drivers, ::major(device), ::minor(device));
}

}  // namespace velko
