// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/os_error.h"

namespace velko {

namespace {

constexpr qint64 kReadChunk = 1 << 16;

FileResult Failure(int err) {
    return {false, ErrnoText(err)};
}

// The umask without changing it even for a moment; the two-call fallback is
// only for kernels that do not report it.
mode_t CurrentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t old = umask(022);
    umask(old);
    return old;
}

// Where the bytes really go: the end of a chain of symbolic links, so the
// links stay. The end may be missing; it is then created there.
bool ResolveTarget(const QString& path, QByteArray* target) {
    constexpr int kMaxLinks = 40;  // as many as the kernel follows before ELOOP
    QByteArray at = QFile::encodeName(path);
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        QByteArray next(static_cast<qsizetype>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = readlink(at.constData(), next.data(), static_cast<size_t>(next.size()));
        if (n < 0) return false;
        next.resize(n);
        if (!next.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            if (slash >= 0) next.prepend(at.left(slash + 1));
        }
        at = next;
    }
    *target = at;
    return true;
}

// Makes the rename itself survive a power loss; a folder that cannot be synced
// still holds the new file, so a failure here is not reported.
void SyncFolderOf(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : target.left(slash);
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

FileResult WriteFileAtomically(const QString& path, QByteArrayView data) {
    if (path.isEmpty()) return Failure(ENOENT);
    QByteArray target;
    if (!ResolveTarget(path, &target)) return Failure(errno);

    struct stat old {};
    const bool exists = lstat(target.constData(), &old) == 0;
    // A folder, FIFO or device in the file's place is not ours to replace: the
    // rename would put a regular file where /dev/null or a pipe was.
    if (exists && !S_ISREG(old.st_mode)) return {false, QString::fromLatin1(kNotRegularFile)};

    QByteArray temp = target + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Failure(errno);

    auto fail_open = [&](int err) {
        close(fd);
        unlink(temp.constData());
        return Failure(err);
    };

    if (exists) {
        // Only root may give a file away; anyone else keeps their own ownership.
        [[maybe_unused]] const int owned = fchown(fd, old.st_uid, old.st_gid);
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : (kOwnFileMode & ~CurrentUmask());
    if (fchmod(fd, mode) != 0) return fail_open(errno);
    if (!WriteAllToFd(fd, data)) return fail_open(errno);
    if (fsync(fd) != 0) return fail_open(errno);
    if (close(fd) != 0) {
        const int err = errno;
        unlink(temp.constData());
        return Failure(err);
    }
    if (rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        unlink(temp.constData());
        return Failure(err);
    }
    SyncFolderOf(target);
    return {true, {}};
}

bool WriteAllToFd(int fd, QByteArrayView data) {
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

int OpenForReading(const QString& path, FileRead* found, struct stat* st) {
    const QByteArray name = QFile::encodeName(path);
    auto fail = [&](int err) {
        found->status = err == ENOENT ? ReadStatus::missing : ReadStatus::unreadable;
        found->error = err == ENOENT ? QString()
                       : err == 0    ? QString::fromLatin1(kNotRegularFile)
                                     : ErrnoText(err);
        return -1;
    };
    // Asked before the open: opening a serial device in the file's place would
    // already pulse its DTR line and reset the board behind it.
    if (stat(name.constData(), st) != 0) return fail(errno);
    if (!S_ISREG(st->st_mode)) return fail(0);
    // Non-blocking, so that a FIFO swapped in since the question cannot hang the open.
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        const int err = S_ISREG(st->st_mode) ? errno : 0;
        close(fd);
        return fail(err);
    }
    found->status = ReadStatus::read;
    found->error.clear();
    return fd;
}

FileRead ReadFileChecked(const QString& path, qint64 max_bytes) {
    FileRead found;
    struct stat st {};
    const int fd = OpenForReading(path, &found, &st);
    if (fd < 0) return found;
    const qint64 limit = std::max<qint64>(0, max_bytes);
    QByteArray& bytes = found.bytes;
    bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, limit)));
    qint64 have = 0;
    while (have < limit) {
        const qint64 want = std::min(kReadChunk, limit - have);
        bytes.resize(static_cast<qsizetype>(have + want));
        const ssize_t n = read(fd, bytes.data() + have, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            return {{}, ReadStatus::unreadable, ErrnoText(err)};
        }
        if (n == 0) break;
        have += n;
    }
    bytes.resize(static_cast<qsizetype>(have));
    close(fd);
    return found;
}

QByteArray ReadFileLimited(const QString& path, qint64 max_bytes, bool* ok) {
    FileRead found = ReadFileChecked(path, max_bytes);
    if (ok) *ok = found.status == ReadStatus::read;
    return std::move(found.bytes);
}

}  // namespace velko
