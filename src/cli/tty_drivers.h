// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <sys/types.h>

namespace velko {

enum class SerialLine {
    yes,      // a serial driver's device, or the far end of a pseudo-terminal
    no,       // no terminal at all (/dev/null), or one that leads to no board
              // (/dev/tty, the console, /dev/ptmx, a virtual console)
    unknown,  // the kernel's table could not be read
};

// What the character device major:minor is by the kernel's table of terminal
// drivers, the text of /proc/tty/drivers: one line per driver with its name,
// device node, major number, minors ("64" or "64-111") and type ("serial",
// "pty:slave", "system:/dev/tty", ...).
SerialLine SerialLineIn(QByteArrayView drivers, unsigned major, unsigned minor);

// The same for a device number, by the running kernel's table.
SerialLine SerialLineOf(dev_t device);

}  // namespace velko
