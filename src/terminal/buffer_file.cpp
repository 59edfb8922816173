#include "terminal/buffer_file.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/messages.h"

namespace velko {

namespace {

constexpr qint64 kReadBlock = 1 << 20;
// One character of the loaded text comes from at most 3 bytes of the file (a
// 3-byte UTF-8 sequence; CR LF gives one LF from 2 bytes), so this much of the
// file's tail always yields the characters that are kept.
constexpr qint64 kTailBytes = 3 * qint64(kRxTextKeep) + 64;

QString ErrnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

ssize_t ReadSome(int fd, char* into, size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, into, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Turns CR, LF and CR LF into one LF while copying; 'after_cr' carries a CR
// that ended the previous block.
void NormaliseLineEnds(const char* in, qsizetype n, QByteArray& out, bool& after_cr) {
    out.resize(n);
    char* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in[i];
        if (c == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = c == '\r';
        *o++ = after_cr ? '\n' : c;
    }
    out.resize(o - out.data());
}

void KeepTail(QString& text, qsizetype keep) {
    if (text.size() > keep) text.remove(0, text.size() - keep);
}

}  // namespace

QString ReadBufferText(const QString& path) {
    QString text;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking so that a FIFO in the file's place cannot stall the start.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return text;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return text;
    }
    const qint64 start = std::max<qint64>(0, qint64(st.st_size) - kTailBytes);
    bool after_cr = false;
    bool skip_continuation = false;
    if (start > 0) {
        char prev = 0;
        if (::lseek(fd, start - 1, SEEK_SET) < 0 || ReadSome(fd, &prev, 1) != 1) {
            ::close(fd);
            return text;
        }
        after_cr = prev == '\r';
        skip_continuation = true;  // the tail may begin inside a UTF-8 sequence
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    std::vector<char> block(static_cast<size_t>(kReadBlock));
    QByteArray normal;
    char last = 0;
    bool any = false;
    for (;;) {
        const ssize_t got = ReadSome(fd, block.data(), block.size());
        if (got <= 0) break;  // end of file, or a read error: keep what was read
        const char* p = block.data();
        qsizetype n = got;
        while (skip_continuation && n > 0 && (uint8_t(*p) & 0xC0) == 0x80) {
            ++p;
            --n;
        }
        if (n > 0) skip_continuation = false;
        if (n == 0) continue;
        any = true;
        last = p[n - 1];
        NormaliseLineEnds(p, n, normal, after_cr);
        text += decode(normal);
        // Trim seldom: at twice the cap, so each character is moved at most once more.
        if (text.size() > 2 * kRxTextKeep) KeepTail(text, kRxTextKeep);
    }
    ::close(fd);
    if (any && last != '\n' && last != '\r') text += QLatin1Char('\n');
    KeepTail(text, kRxTextKeep);
    return text;
}

void LoadBufferFile(App& app) {
    app.s.RxText = ReadBufferText(kBufferFileName);
}

FileResult AppendBufferFile(App& app, const QString& text) {
    if (text.isEmpty()) return {true, {}};
    const QByteArray bytes = text.toUtf8();
    const QByteArray name = QFile::encodeName(kBufferFileName);
    auto fail = [&](const QString& error) {
        const FileResult r{false, error};
        SystemMessage(app, "ERROR: Could not append to " + kBufferFileName + ": " + r.error);
        ErrorBeep(app);
        return r;
    };
    // One open that appends and creates: an existing buffer is never truncated.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return fail(ErrnoText(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle) ||
        file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.close();
        // A half-written append would join the next run's text mid-line; take it back.
        [[maybe_unused]] const int undone = ftruncate(fd, st.st_size);
        ::close(fd);
        return fail(error);
    }
    file.close();
    if (::close(fd) != 0) return fail(ErrnoText(errno));
    return {true, {}};
}

void FlushRxBacklog(App& app) {
    AppState& s = app.s;
    if (s.rx_backlog_bytes < kBacklogFlushBytes) return;
    AppendBufferFile(app, s.RxBacklog);
    // Dropped even when the append failed: the shutdown rewrite holds all of RxText.
    s.RxBacklog.clear();
    s.rx_backlog_bytes = 0;
}

FileResult SaveBufferFile(App& app) {
    return WriteFileAtomically(kBufferFileName, app.s.RxText.toUtf8());
}

}  // namespace velko
