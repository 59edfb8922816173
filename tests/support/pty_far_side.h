// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// Writes 'n' bytes to the non-blocking master as the kernel takes them; the
// count written, short when the kernel took nothing for a long while (the
// other side stopped reading).
inline size_t WriteToMaster(const PtyPair& pty, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    size_t off = 0;
    while (off < n) {
        const ssize_t put = ::write(pty.master, p + off, n - off);
        if (put > 0) {
            off += size_t(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd out{pty.master, POLLOUT, 0};
        if (::poll(&out, 1, 20000) <= 0) break;
    }
    return off;
}
