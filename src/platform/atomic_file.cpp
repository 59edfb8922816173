#include "platform/atomic_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velko {

namespace {

constexpr mode_t kNewFileMode = 0644;
constexpr qint64 kReadChunk = 1 << 16;

FileResult Failure(int err) {
    return {false, QString::fromLocal8Bit(std::strerror(err))};
}

// The umask without changing it even for a moment; the two-call fallback is
// only for kernels that do not report it.
mode_t CurrentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t old = umask(022);
    umask(old);
    return old;
}

// Where the bytes really go: the target of a symbolic link, so the link stays.
QByteArray ResolveTarget(const QString& path) {
    QByteArray target = QFile::encodeName(path);
    struct stat st {};
    if (lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(target.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    return target;
}

bool WriteAll(int fd, QByteArrayView data) {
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
    const QByteArray target = ResolveTarget(path);

    struct stat old {};
    const bool exists = stat(target.constData(), &old) == 0;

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
    const mode_t mode = exists ? (old.st_mode & 07777) : (kNewFileMode & ~CurrentUmask());
    if (fchmod(fd, mode) != 0) return fail_open(errno);
    if (!WriteAll(fd, data)) return fail_open(errno);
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

QByteArray ReadFileLimited(const QString& path, qint64 max_bytes, bool* ok) {
    if (ok) *ok = false;
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int fd =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {};
    }
    const qint64 limit = std::max<qint64>(0, max_bytes);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, limit)));
    qint64 have = 0;
    while (have < limit) {
        const qint64 want = std::min(kReadChunk, limit - have);
        bytes.resize(static_cast<qsizetype>(have + want));
        const ssize_t n = read(fd, bytes.data() + have, static_cast<size_t>(want));
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return {};
        }
        if (n == 0) break;
        have += n;
    }
    bytes.resize(static_cast<qsizetype>(have));
    close(fd);
    if (ok) *ok = true;
    return bytes;
}

}  // namespace velko
