// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// How far an upload or a read-back is, for the progress bar of the status
// line and the progress line of the command line.
struct UploadProgress {
    int64_t done = 0;          // pages
    int64_t total = 0;         // pages
    int percent = 0;           // of the pages; 100 only when all are done
    int64_t bytes_per_s = -1;  // -1 until a page took measurable time
    int64_t ms_left = -1;      // at the rate so far; -1 while there is none
};

// From the pages done in 'elapsed_ms' since the first page started.
UploadProgress MeasureProgress(int64_t pages_done, int64_t pages_total, int64_t page_bytes,
                               int64_t elapsed_ms);

// "50 %  120 / 240 pages  7315 bytes/s  5 s left"; the rate and the time left
// only once they are known. 'unit' names what is counted: pages, or bytes
// when the page is a byte.
QString ProgressText(const UploadProgress& p, const QString& unit = QStringLiteral("pages"));

}  // namespace velko
