#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velko {

struct FileResult {
    bool ok = false;
    QString error;  // the system's text for the failure; empty on success
};

// Replaces 'path' with 'data' so that readers see either the old file or the
// whole new one, never a half-written file: the bytes go to a temporary file in
// the same folder, which is synced and renamed over the target. On failure the
// temporary is removed and an old file stays as it was. An existing target
// keeps its permission bits (and, where allowed, its owner); a new one gets
// 0644 minus the umask. A symbolic link at 'path' is followed, so the link
// itself survives.
FileResult WriteFileAtomically(const QString& path, QByteArrayView data);

// At most 'max_bytes' of the regular file 'path'; the rest counts as absent.
// *ok (when given) is false when the file is missing, not a regular file or
// cannot be read; the result is then empty.
QByteArray ReadFileLimited(const QString& path, qint64 max_bytes, bool* ok);

}  // namespace velko
