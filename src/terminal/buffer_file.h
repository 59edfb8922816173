#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"
#include "platform/atomic_file.h"

namespace velko {

inline const QString kBufferFileName = QStringLiteral("velkobuff.tpx");
constexpr qsizetype kRxTextKeep = 8388608;    // the most received text kept, in characters
constexpr int64_t kBacklogFlushBytes = 1024;  // fewer waiting bytes are not worth a file append

// RxText from the buffer file: every line end made one LF, a last line ended,
// only the last kRxTextKeep characters kept. Reads only the file's tail, in
// blocks, so a file of any size costs the same bounded time and memory.
void LoadBufferFile(App& app);
// The same for any file: the loaded text, empty when it is missing or unreadable.
QString ReadBufferText(const QString& path);
// Appends 'text' (UTF-8) to the buffer file without ever truncating it; a failed
// append is reported and takes back what it wrote in part.
FileResult AppendBufferFile(App& app, const QString& text);
// Timer 2: appends the backlog once at least kBacklogFlushBytes received bytes wait.
void FlushRxBacklog(App& app);
// Shutdown: replaces the buffer file with RxText; the old file stays whole
// until the new one is complete.
FileResult SaveBufferFile(App& app);

}  // namespace velko
