// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "app/app.h"
#include "app/own_files.h"
#include "app/unread_files.h"
#include "platform/atomic_file.h"

namespace velko {

constexpr int64_t kBacklogFlushBytes = 1024;  // fewer waiting bytes are not worth a file append

// The loaded text from the buffer file's bytes, given in pieces of any size:
// every line end made one LF, a last line ended, UTF-8 decoded with U+FFFD
// for what is not UTF-8 (a sequence cut off by the end included), only the
// last characters kept.
class BufferTextBuilder {
public:
    // 'mid_file': the bytes start inside the file, maybe inside a UTF-8
    // sequence whose rest is skipped; 'after_cr': the byte before them was a
    // CR; 'keep': how many of the last characters are kept.
    explicit BufferTextBuilder(bool mid_file = false, bool after_cr = false,
                               qsizetype keep = kRxTextCap);
    void Add(QByteArrayView bytes);
    QString Finish();

private:
    void Decode(QByteArrayView bytes);

    qsizetype keep_;
    bool after_cr_;
    bool skip_continuation_;
    bool at_file_start_;  // a byte-order mark here is not text
    bool any_ = false;
    char last_ = 0;
    QByteArray pending_;  // the start of a UTF-8 sequence the next piece completes
    QString text_;
};

// RxText from the buffer file. Reads only the file's tail, in blocks, so a
// file of any size costs the same bounded time and memory. A file that is
// there but cannot be read is reported and left alone for the run.
void LoadBufferFile(App& app);
// The same for any file: the loaded text, empty unless *found says it was read.
QString ReadBufferText(const QString& path, FileRead* found);
// Appends 'text' (UTF-8) to the buffer file without ever truncating it; a failed
// append takes back what it wrote in part.
[[nodiscard]] FileResult AppendToBufferFile(const QString& text);
// Timer::buffer: appends the backlog once at least kBacklogFlushBytes received
// bytes wait. A failed append is reported, once until an append works again.
void FlushRxBacklog(App& app);
// Shutdown: replaces the buffer file with 'rx_text' (RxText), unless it is
// one of the files left alone; the old file stays whole until the new one is
// complete.
[[nodiscard]] FileResult SaveBufferFile(const QString& rx_text, const UnreadFiles& unread);

}  // namespace velko
