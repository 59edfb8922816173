// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

namespace velko {

// The open log file: appends only, through a small write buffer that is
// written out when full, when due and when the file is closed. Each write
// first checks that the path still names the file that was opened.
class LogWriter {
public:
    static constexpr qsizetype kBufferBytes = 4096;
    static constexpr int64_t kFlushIntervalMs = 1000;  // a crash loses at most this much
    // What a file that keeps failing may hold back before it is given up on.
    static constexpr qsizetype kMaxPendingBytes = 1 << 20;

    // Opens 'path' for appending, creating it when missing; an existing file
    // is never truncated. Only regular files are taken. Null on failure, with
    // the system's text in *error.
    [[nodiscard]] static std::shared_ptr<LogWriter> Open(const QString& path, QString* error);

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    ~LogWriter();  // writes out what is buffered

    const QString& path() const { return path_; }
    // Buffers 'bytes' (written out once the buffer is full or the oldest
    // buffered byte is a flush interval old). False when a write failed.
    [[nodiscard]] bool append(QByteArrayView bytes, int64_t now_ms);
    // Writes out the buffer when its oldest byte is a flush interval old.
    [[nodiscard]] bool flush_if_due(int64_t now_ms);
    [[nodiscard]] bool flush();
    // Flushes and closes; false when the last write failed.
    bool close();

    qsizetype pending() const { return buffer_.size(); }
    // The system's text for the last failed write.
    const QString& error() const { return error_; }
    // The path no longer leads to the open file (found at a write, which then
    // writes nothing and closes it).
    bool gone() const { return gone_; }
    // Set by the caller once the user has heard about a failure.
    bool error_reported = false;

private:
    LogWriter(int fd, QString path, QByteArray name)
        : fd_(fd), path_(std::move(path)), name_(std::move(name)) {}
    bool still_at_path() const;

    int fd_;
    QString path_;
    QByteArray name_;  // the absolute path, encoded
    QByteArray buffer_;
    int64_t oldest_ms_ = 0;  // when the first byte now buffered arrived
    QString error_;
    bool gone_ = false;
};

}  // namespace velko
