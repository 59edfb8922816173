// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/os_error.h"

namespace velko {

namespace {

int64_t ReadPid(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const QByteArray digits = QByteArray(text, n).trimmed();
    bool ok = false;
    const qlonglong pid = digits.toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// Best effort: without the pid the next Velko still finds the folder locked;
// it only cannot name this one.
void WritePid(int fd) {
    const QByteArray text = QByteArray::number(qlonglong(getpid())) + '\n';
    if (ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = pwrite(fd, text.constData(), size_t(text.size()), 0);
}

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FolderLockResult LockFolder(const QString& folder) {
    FolderLockResult r;
    const QByteArray path = QFile::encodeName(folder + u'/' + QLatin1String(kFolderLockFile));
    // Close-on-exec: a child such as the browser must not keep the folder
    // locked after this Velko has gone.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0644);
    // Another user's lock file can still be locked through a read-only open.
    if (fd < 0 && errno == EACCES) fd = ::open(path.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        r.error = ErrnoText(errno);
        return r;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            r.state = FolderLockState::taken;
            r.holder_pid = ReadPid(fd);
        } else {
            r.error = ErrnoText(err);
        }
        ::close(fd);
        return r;
    }
    WritePid(fd);
    r.state = FolderLockState::held;
    r.lock = FolderLock(fd);
    return r;
}

QString FolderTakenMessage(int64_t pid) {
    const QString who =
        pid > 0 ? QStringLiteral("another Velko (pid ") + QString::number(pid) + QStringLiteral(")")
                : QStringLiteral("another Velko");
    return who +
           QStringLiteral(" uses this folder; start it from another folder for a second board");
}

QString FolderUnguardedMessage(const QString& error) {
    return QStringLiteral("files of this folder are not protected against a second Velko (") +
           QLatin1String(kFolderLockFile) + QStringLiteral(": ") + error + QStringLiteral(")");
}

}  // namespace velko
