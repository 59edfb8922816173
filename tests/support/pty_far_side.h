#pragma once

#include <fcntl.h>
#include <termios.h>

#include <QFile>

#include "support/pty_pair.h"

// Kept apart from pty_pair.h: <termios.h> clashes with the kernel's termios2
// that some tests read.

// Raw bytes both ways, and reads on the master that never wait.
inline void MakeMasterRawNonBlocking(const PtyPair& pty) {
    termios raw{};
    tcgetattr(pty.master, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.master, TCSANOW, &raw);
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
}

// A settings file in the working folder that puts COM n on the slave.
inline void WritePortSettings(const PtyPair& pty, int n) {
    QFile settings("velko.tpx");
    if (!settings.open(QIODevice::WriteOnly)) return;
    const QByteArray com = QByteArray::number(n);
    settings.write("com = " + com + "\r\nport" + com + " = " + pty.slave_path.toUtf8() + "\r\n");
}
