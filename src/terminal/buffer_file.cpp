// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/buffer_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/unread_files.h"
#include "platform/os_error.h"

namespace velko {

namespace {

constexpr qint64 kReadBlock = 1 << 20;
// One character of the loaded text comes from at most 3 bytes of the file (a
// 3-byte UTF-8 sequence; CR LF gives one LF from 2 bytes), so this much of the
// file's tail always yields the characters that are kept.
constexpr qint64 kTailBytes = 3 * qint64(kRxTextCap) + 64;

ssize_t ReadSome(int fd, char* into, size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, into, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Turns CR, LF and CR LF into one LF while appending to 'out'; 'after_cr'
// carries a CR that ended the previous piece.
void AppendNormalised(QByteArrayView in, QByteArray& out, bool& after_cr) {
    const qsizetype at = out.size();
    out.resize(at + in.size());
    char* o = out.data() + at;
    for (const char c : in) {
        if (c == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = c == '\r';
        *o++ = after_cr ? '\n' : c;
    }
    out.resize(o - out.data());
}

// How much of 'bytes' ends on a whole UTF-8 sequence: all of it, or up to a
// lead byte near the end whose sequence is not complete yet.
qsizetype CompleteLength(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto b = uint8_t(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const qsizetype needs = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return needs > back ? n - back : n;
    }
    return n;
}

void KeepTail(QString& text, qsizetype keep) {
    if (text.size() > keep) text.remove(0, text.size() - keep);
}

}  // namespace

BufferTextBuilder::BufferTextBuilder(bool mid_file, bool after_cr, qsizetype keep)
    : keep_(keep), after_cr_(after_cr), skip_continuation_(mid_file), at_file_start_(!mid_file) {}

void BufferTextBuilder::Add(QByteArrayView bytes) {
    while (skip_continuation_ && !bytes.isEmpty() && (uint8_t(bytes.front()) & 0xC0) == 0x80) {
        bytes = bytes.sliced(1);
    }
    if (bytes.isEmpty()) return;
    skip_continuation_ = false;
    any_ = true;
    last_ = bytes.back();
    AppendNormalised(bytes, pending_, after_cr_);
    const qsizetype complete = CompleteLength(pending_);
    Decode(QByteArrayView(pending_).first(complete));
    pending_.remove(0, complete);
}

void BufferTextBuilder::Decode(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    // The file's own mark is no text; one further on is kept as the character it is.
    if (std::exchange(at_file_start_, false) && bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    // Stateless: every piece ends on a whole sequence, and a decoder that keeps
    // state across pieces loses the byte after a broken sequence.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom);
    text_ += decode(bytes);
    // Trim seldom: at twice the cap, so each character is moved at most once more.
    if (text_.size() > 2 * keep_) KeepTail(text_, keep_);
}

QString BufferTextBuilder::Finish() {
    // A sequence cut off by the end of the file shows as U+FFFD, as anywhere else.
    Decode(pending_);
    pending_.clear();
    if (any_ && last_ != '\n' && last_ != '\r') text_ += QLatin1Char('\n');
    KeepTail(text_, keep_);
    return std::move(text_);
}

QString ReadBufferText(const QString& path, FileRead* found) {
    struct stat st {};
    const int fd = OpenForReading(path, found, &st);
    if (fd < 0) return {};
    auto fail = [&](int err) {
        ::close(fd);
        found->status = ReadStatus::unreadable;
        found->error = ErrnoText(err);
        return QString();
    };
    const qint64 start = std::max<qint64>(0, qint64(st.st_size) - kTailBytes);
    char prev = 0;
    if (start > 0) {
        if (::lseek(fd, start - 1, SEEK_SET) < 0) return fail(errno);
        const ssize_t got = ReadSome(fd, &prev, 1);
        if (got != 1) return fail(got < 0 ? errno : EIO);
    }
    // A tail that starts mid-file may begin inside a UTF-8 sequence.
    BufferTextBuilder builder(start > 0, prev == '\r');
    std::vector<char> block(static_cast<size_t>(kReadBlock));
    for (;;) {
        const ssize_t got = ReadSome(fd, block.data(), block.size());
        if (got < 0) return fail(errno);
        if (got == 0) break;
        builder.Add(QByteArrayView(block.data(), got));
    }
    ::close(fd);
    return builder.Finish();
}

void LoadBufferFile(App& app) {
    FileRead found;
    app.s.RxText = ReadBufferText(kBufferFileName, &found);
    NoteFileRead(app, kBufferFileName, found);
}

FileResult AppendToBufferFile(const QString& text) {
    if (text.isEmpty()) return {true, {}};
    const QByteArray bytes = text.toUtf8();
    const QByteArray name = QFile::encodeName(kBufferFileName);
    auto fail = [](const QString& error) { return FileResult{false, error}; };
    // Asked before the open: opening a serial device in the file's place would
    // pulse its DTR line.
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return fail(QString::fromLatin1(kNotRegularFile));
    }
    // One open that appends and creates: an existing buffer is never truncated.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
               kOwnFileMode);
    if (fd < 0) return fail(ErrnoText(errno));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QString::fromLatin1(kNotRegularFile));
    }
    if (!WriteAllToFd(fd, bytes)) {
        const int err = errno;
        // A half-written append would join the next run's text mid-line; take it back.
        [[maybe_unused]] const int undone = ftruncate(fd, st.st_size);
        ::close(fd);
        return fail(ErrnoText(err));
    }
    if (::close(fd) != 0) return fail(ErrnoText(errno));
    return {true, {}};
}

void FlushRxBacklog(App& app) {
    AppState& s = app.s;
    if (s.rx_backlog_bytes < kBacklogFlushBytes) return;
    // A file left alone at start-up takes no appends either.
    if (app.unread_files.may_save(kBufferFileName)) {
        const FileResult appended = AppendToBufferFile(s.RxBacklog);
        if (appended.ok) {
            app.buffer_append_failing = false;
        } else if (!std::exchange(app.buffer_append_failing, true)) {
            // Once while it keeps failing: the next try is only two seconds away.
            SystemMessage(app, QStringLiteral("ERROR: Could not append to ") + kBufferFileName +
                                   QStringLiteral(": ") + appended.error);
            ErrorBeep(app);
        }
    }
    // Dropped even when the append failed: the shutdown rewrite holds all of RxText.
    s.RxBacklog.clear();
    s.rx_backlog_bytes = 0;
}

FileResult SaveBufferFile(const QString& rx_text, const UnreadFiles& unread) {
    if (!unread.may_save(kBufferFileName)) return unread.left_alone(kBufferFileName);
    return WriteFileAtomically(kBufferFileName, rx_text.toUtf8());
}

}  // namespace velko
