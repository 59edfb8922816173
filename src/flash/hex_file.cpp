// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/hex_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace velko {

namespace {

HexFileError Kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return HexFileError::not_readable;
    if (!S_ISREG(st.st_mode)) return HexFileError::not_regular;
    if (st.st_size > kMaxHexFileBytes) return HexFileError::too_large;
    return HexFileError::none;
}

}  // namespace

HexPathKind HexPathKindOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        S_ISDIR(st.st_mode)) {
        return HexPathKind::missing;
    }
    return S_ISREG(st.st_mode) ? HexPathKind::regular : HexPathKind::not_regular;
}

HexFileRead ReadHexFile(const QString& path) {
    HexFileRead r;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a serial device would already move its DTR line.
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        r.error = HexFileError::not_readable;
        return r;
    }
    if ((r.error = Kind(st)) != HexFileError::none) return r;

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.error = HexFileError::not_readable;
        return r;
    }
    // The path may have been replaced between the two looks.
    if (::fstat(fd, &st) != 0 || (r.error = Kind(st)) != HexFileError::none) {
        if (r.error == HexFileError::none) r.error = HexFileError::not_readable;
        ::close(fd);
        return r;
    }
    r.bytes.reserve(size_t(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            r.error = HexFileError::not_readable;
            break;
        }
        if (got == 0) break;
        r.bytes.insert(r.bytes.end(), chunk, chunk + got);
        // A file that grows while it is read is held to the same limit.
        if (int64_t(r.bytes.size()) > kMaxHexFileBytes) {
            r.error = HexFileError::too_large;
            break;
        }
    }
    ::close(fd);
    if (r.error != HexFileError::none) r.bytes.clear();
    return r;
}

}  // namespace velko
