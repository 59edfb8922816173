// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

namespace velko {

// The mode every file Velko creates gets (minus the umask): they hold what was
// typed and received, passwords sent to a board among them, so they are the
// user's alone, as a shell keeps its history. A file that exists keeps its mode.
inline constexpr mode_t kOwnFileMode = 0600;

struct FileResult {
    bool ok = false;
    QString error;  // the system's text for the failure; empty on success
};

// Replaces 'path' with 'data' so that readers see either the old file or the
// whole new one, never a half-written file: the bytes go to a temporary file in
// the same folder, which is synced and renamed over the target. On failure the
// temporary is removed and an old file stays as it was. An existing target
// keeps its permission bits (and, where allowed, its owner); a new one gets
// 0600 minus the umask. Symbolic links at 'path' are followed, so the links
// themselves survive; what they end at may be missing (it is then created)
// but is never replaced unless it is a regular file.
[[nodiscard]] FileResult WriteFileAtomically(const QString& path, QByteArrayView data);

// The text for a folder, FIFO or device where a file is wanted.
inline constexpr char kNotRegularFile[] = "not a regular file";

enum class ReadStatus {
    read,        // a regular file, read to its end or the limit
    missing,     // nothing at the path: a first start, nothing to keep
    unreadable,  // something is there that could not be read
};

struct FileRead {
    QByteArray bytes;
    ReadStatus status = ReadStatus::missing;
    QString error;  // why an existing file could not be read; empty otherwise
};

// At most 'max_bytes' of the regular file 'path'; the rest counts as absent.
// A missing file is told apart from one that is there but cannot be read (no
// permission, an I/O error, or a folder, FIFO or device in its place, which
// is not even opened). The bytes are empty unless it was read.
[[nodiscard]] FileRead ReadFileChecked(const QString& path, qint64 max_bytes);

// The same, for callers that only need to know whether it was read.
QByteArray ReadFileLimited(const QString& path, qint64 max_bytes, bool* ok);

// Opens the regular file 'path' for reading (non-blocking, which only matters
// should a FIFO take its place) and fills *st; -1 when that fails, with
// found->status and found->error saying why. On success found->status is read.
[[nodiscard]] int OpenForReading(const QString& path, FileRead* found, struct stat* st);

// Writes all of 'data' to 'fd', going on after short writes; false with errno
// set when a write fails.
[[nodiscard]] bool WriteAllToFd(int fd, QByteArrayView data);

}  // namespace velko
