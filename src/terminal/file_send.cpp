// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/file_send.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include "app/messages.h"
#include "app/number_text.h"
#include "platform/atomic_file.h"
#include "platform/os_error.h"
#include "terminal/macros.h"
#include "terminal/send_pacing.h"
#include "terminal/send_queue.h"

namespace velko {

namespace {

// The most handed to the queue at once, and read ahead of it: at the fastest
// rate a tenth of a second, and all the memory a file of any size takes.
constexpr int64_t kPieceBytes = 65536;

using Origin = WriteQueue::Origin;

// "12.3 s"
QString Seconds(int64_t ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

QString HowFar(const FileSend& f, int64_t taken) {
    return f.name + QStringLiteral(": ") + N(taken) + QStringLiteral(" of ") + N(f.total) +
           QStringLiteral(" bytes written");
}

int64_t Taken(App& app, const FileSend& f) {
    return f.pushed - SendQueue(app).bytes_left(Origin::file);
}

void End(App& app) {
    app.file_send.reset();
    app.window->send_progress_over();
}

// The end, once the port took the last byte.
bool FinishedAt(App& app, int64_t now) {
    const FileSend& f = *app.file_send;
    if (Taken(app, f) < f.total) return false;
    app.window->send_progress(f.total, f.total, now - f.start_ms);
    SystemMessage(app, QStringLiteral("Sent ") + f.name + QStringLiteral(": ") + N(f.total) +
                           QStringLiteral(" bytes in ") + Seconds(now - f.start_ms));
    End(app);
    return true;
}

void EndIncomplete(App& app, int64_t taken, const QString& reason) {
    SystemMessage(app, QStringLiteral("ERROR: Send incomplete: ") + HowFar(*app.file_send, taken) +
                           QStringLiteral(" (") + reason + QStringLiteral(")"));
    End(app);
}

// Reads until 'ahead' holds 'want' bytes or the file is read; false, with
// the reason, when the file could not give what it said it holds.
bool ReadAhead(FileSend& f, int64_t want, QString* failure) {
    want = std::min<int64_t>(want, f.total - f.read + f.ahead.size());
    while (f.ahead.size() < want) {
        const qsizetype at = f.ahead.size();
        f.ahead.resize(want);
        const ssize_t got = ::read(f.fd, f.ahead.data() + at, size_t(want - at));
        if (got < 0 && errno == EINTR) {
            f.ahead.resize(at);
            continue;
        }
        if (got <= 0) {
            f.ahead.resize(at);
            *failure = got < 0 ? QStringLiteral("error reading the file: ") + OsErrorText(errno)
                               : QStringLiteral("the file got shorter");
            return false;
        }
        f.ahead.resize(at + got);
        f.read += got;
    }
    return true;
}

}  // namespace

FileSend::~FileSend() {
    if (fd >= 0) ::close(fd);
}

bool FileSendRunning(const App& app) {
    return app.file_send != nullptr;
}

void SendFileAsked(App& app) {
    if (FileSendRunning(app) || MacroRunning(app) || app.s.open_port == 0) {
        StartFileSend(app, {});  // says why not, before a requester is shown in vain
        return;
    }
    const QString path = app.p.ask->open_file(QStringLiteral("Send file"), QString(),
                                              QStringLiteral("All files|*.*|Text (*.txt)|*.txt"));
    if (!path.isEmpty()) StartFileSend(app, path);
}

void StartFileSend(App& app, const QString& path) {
    QString refusal;
    if (FileSendRunning(app)) {
        refusal = QStringLiteral("ERROR: A file is being sent; Escape stops it");
    } else if (MacroRunning(app)) {
        refusal = QStringLiteral("ERROR: A macro is running; Escape stops it");
    } else if (app.s.open_port == 0) {
        refusal = QStringLiteral("ERROR: Port not open!");
    }
    if (!refusal.isEmpty()) {
        SystemMessage(app, refusal);
        ErrorBeep(app);
        return;
    }
    FileRead found;
    struct stat st {};
    const int fd = OpenForReading(path, &found, &st);
    if (fd < 0) {
        // A missing file has no error text of its own among the reads.
        const QString why = found.status == ReadStatus::missing ? ErrnoText(ENOENT) : found.error;
        SystemMessage(app,
                      QStringLiteral("ERROR: Cannot send ") + path + QStringLiteral(": ") + why);
        ErrorBeep(app);
        return;
    }
    auto f = std::make_shared<FileSend>();
    f->fd = fd;
    f->name = QFileInfo(path).fileName();
    f->total = int64_t(st.st_size);
    f->start_ms = f->pace_from_ms = app.p.clock->now_ms();
    f->by_lines = app.s.sendlinedelay > 0;
    app.file_send = f;
    QString how = N(FilePace(app.s.sendpace, app.s.termbaud)) + QStringLiteral(" bytes/s");
    if (f->by_lines)
        how +=
            QStringLiteral(", ") + N(app.s.sendlinedelay) + QStringLiteral(" ms after each line");
    SystemMessage(app, QStringLiteral("Sending ") + f->name + QStringLiteral(": ") + N(f->total) +
                           QStringLiteral(" bytes at ") + how);
    ServiceFileSend(app);
}

void ServiceFileSend(App& app) {
    if (!app.file_send) return;
    FileSend& f = *app.file_send;
    WriteQueue& queue = SendQueue(app);
    const int64_t now = app.p.clock->now_ms();
    const int64_t taken = Taken(app, f);
    app.window->send_progress(taken, f.total, now - f.start_ms);
    if (FinishedAt(app, now)) return;
    if (app.s.open_port == 0) {
        EndIncomplete(app, taken, QStringLiteral("the port is no longer open"));
        return;
    }
    // One piece at a time, and only behind nothing: what the user types
    // meanwhile goes out between two pieces.
    if (!queue.empty()) return;
    if (f.line_queued) {
        f.line_queued = false;
        f.hold_until_ms = now + app.s.sendlinedelay;
    }
    if (f.hold_until_ms >= 0) {
        if (now < f.hold_until_ms) return;
        f.hold_until_ms = -1;
        f.pace_from_ms = now;  // the pause is no credit for a burst after it
        f.pace_from_bytes = f.pushed;
    }
    const int64_t pace = FilePace(app.s.sendpace, app.s.termbaud);
    const int64_t allowed = std::min(
        kPieceBytes, f.pace_from_bytes + PacedBytes(pace, now - f.pace_from_ms) - f.pushed);
    if (allowed <= 0) return;
    QString failure;
    // One byte more than the piece, so a CR at its end is known to end a line or not.
    if (!ReadAhead(f, allowed + 1, &failure)) {
        EndIncomplete(app, taken, failure);
        return;
    }
    qsizetype piece = std::min<qsizetype>(allowed, f.ahead.size());
    if (f.by_lines) {
        const qsizetype line = FirstLineLength(f.ahead, f.read < f.total);
        if (line > 0 && line <= piece) {
            piece = line;
            f.line_queued = true;
        }
    }
    QByteArray bytes = f.ahead.first(piece);
    f.ahead.remove(0, piece);
    f.pushed += piece;
    static_cast<void>(
        queue.Push(std::move(bytes), WireTimeoutMs(piece, app.s.termbaud), Origin::file));
    queue.Service();
    if (!app.file_send) return;  // the piece failed at once
    if (queue.empty() && f.line_queued) {
        // Taken at once: the pause after the line starts now, not at the next tick.
        f.line_queued = false;
        f.hold_until_ms = now + app.s.sendlinedelay;
    }
    if (FinishedAt(app, now)) return;
    app.window->send_progress(Taken(app, f), f.total, now - f.start_ms);
}

bool StopFileSend(App& app) {
    if (!app.file_send) return false;
    const int64_t taken = Taken(app, *app.file_send);
    SendQueue(app).Cancel(Origin::file);
    SystemMessage(app, QStringLiteral("Send stopped: ") + HowFar(*app.file_send, taken));
    End(app);
    return true;
}

void FileSendCutShort(App& app, const WriteQueue::Shortfall& s) {
    if (!app.file_send) return;  // told when the queue was dropped
    EndIncomplete(app, app.file_send->pushed - s.head_bytes + s.head.written,
                  ShortfallReason(s.head));
}

void FileSendDropped(App& app, WriteAllStatus why) {
    if (!app.file_send) return;
    EndIncomplete(app, Taken(app, *app.file_send), ShortfallReason({why, 0, 0}));
}

}  // namespace velko
