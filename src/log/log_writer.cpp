// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_writer.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/os_error.h"

namespace velko {

std::shared_ptr<LogWriter> LogWriter::Open(const QString& path, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return std::shared_ptr<LogWriter>();
    };
    if (path.isEmpty()) return fail(OsErrorText(ENOENT));
    const QByteArray name = QFile::encodeName(path);
    const QString not_regular = QStringLiteral("not a regular file");
    // Asked first so that a FIFO or device is named as such, not by the odd
    // error its open would give.
    struct stat st {};
    if (stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(not_regular);
    // Non-blocking, so that a FIFO in the file's place cannot hang the open.
    const int fd =
        open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
             kOwnFileMode);
    if (fd < 0) return fail(OsErrorText(errno));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(not_regular);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Absolute, so the check that the name still leads here never depends on
    // the working folder.
    return std::shared_ptr<LogWriter>(
        new LogWriter(fd, path, QFile::encodeName(QFileInfo(path).absoluteFilePath())));
}

bool LogWriter::still_at_path() const {
    struct stat open_file {};
    struct stat named {};
    if (fstat(fd_, &open_file) != 0) return true;  // cannot tell; the write will say
    if (open_file.st_nlink == 0) return false;
    if (stat(name_.constData(), &named) != 0) return false;
    return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

LogWriter::~LogWriter() {
    close();
}

bool LogWriter::append(QByteArrayView bytes, int64_t now_ms) {
    if (fd_ < 0) return false;
    if (bytes.isEmpty()) return flush_if_due(now_ms);
    if (buffer_.isEmpty()) oldest_ms_ = now_ms;
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferBytes) return flush();
    return flush_if_due(now_ms);
}

bool LogWriter::flush_if_due(int64_t now_ms) {
    if (buffer_.isEmpty() || now_ms - oldest_ms_ < kFlushIntervalMs) return true;
    return flush();
}

bool LogWriter::flush() {
    if (fd_ < 0) return false;
    if (buffer_.isEmpty()) return true;
    // Deleted, renamed or replaced since it was opened: whatever is written now
    // lands where nobody finds it, so nothing more is.
    if (!still_at_path()) {
        gone_ = true;
        error_ = QStringLiteral("the file was deleted, renamed or replaced");
        buffer_.clear();
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.constData() + done, size_t(buffer_.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        error_ = OsErrorText(n < 0 ? errno : EIO);
        ok = false;
        break;
    }
    buffer_.remove(0, done);
    // A file that keeps failing (disk full, medium gone) must not grow memory
    // without end; the failure has been reported by then.
    if (buffer_.size() > kMaxPendingBytes) buffer_.clear();
    return ok;
}

bool LogWriter::close() {
    if (fd_ < 0) return error_.isEmpty();
    bool ok = flush();
    if (::close(fd_) != 0 && ok) {
        error_ = OsErrorText(errno);
        ok = false;
    }
    fd_ = -1;
    buffer_.clear();
    return ok;
}

}  // namespace velko
