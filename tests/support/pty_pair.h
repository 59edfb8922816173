// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QString>

// The far side of a pseudo-terminal: the test plays the board on the master,
// the program opens the slave path as its serial device.
struct PtyPair {
    int master = -1;
    QString slave_path;

    PtyPair() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave_path = QString::fromLocal8Bit(ptsname(master));
    }
    ~PtyPair() { CloseMaster(); }
    bool ok() const { return master >= 0 && !slave_path.isEmpty(); }
    void CloseMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};
