// SPDX-License-Identifier: GPL-3.0-or-later
// termios2 lives in the kernel's headers, which clash with <termios.h>; this file
// includes only those.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "pty_link.h"

namespace velko::board {

bool ReadHostLine(int master_fd, HostLine& line) {
    struct termios2 t {};
    // On a pseudo-terminal master this reads the slave's settings.
    if (ioctl(master_fd, TCGETS2, &t) != 0) return false;
    line.baud = static_cast<double>(t.c_ospeed);
    switch (t.c_cflag & CSIZE) {
        case CS5:
            line.format.data_bits = 5;
            break;
        case CS6:
            line.format.data_bits = 6;
            break;
        case CS7:
            line.format.data_bits = 7;
            break;
        default:
            line.format.data_bits = 8;
            break;
    }
    // A pty forces CS8 without parity whatever the host asks; only the stop
    // bits come through.
    line.format.parity = (t.c_cflag & PARENB) != 0;
    line.format.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    line.ignore_errors = (t.c_iflag & IGNPAR) != 0;
    // B0 means "hang up": the adapter sends nothing.
    if ((t.c_cflag & CBAUD) == B0) line.baud = 0;
    return true;
}

bool SetHostLineDefaults(int master_fd, unsigned baud) {
    struct termios2 t {};
    if (ioctl(master_fd, TCGETS2, &t) != 0) return false;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ioctl(master_fd, TCSETS2, &t) == 0;
}

}  // namespace velko::board
