// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/upload_progress.h"

#include <algorithm>

namespace velko {

UploadProgress MeasureProgress(int64_t pages_done, int64_t pages_total, int64_t page_bytes,
                               int64_t elapsed_ms) {
    UploadProgress p;
    p.total = std::max<int64_t>(0, pages_total);
    p.done = std::clamp<int64_t>(pages_done, 0, p.total);
    if (p.total > 0) p.percent = int(p.done * 100 / p.total);
    if (p.done > 0 && elapsed_ms > 0) {
        p.bytes_per_s = p.done * page_bytes * 1000 / elapsed_ms;
        p.ms_left = elapsed_ms * (p.total - p.done) / p.done;
    }
    return p;
}

QString ProgressText(const UploadProgress& p, const QString& unit) {
    QString text = QString::number(p.percent) + QStringLiteral(" %  ") + QString::number(p.done) +
                   QStringLiteral(" / ") + QString::number(p.total) + QStringLiteral(" ") + unit;
    if (p.bytes_per_s >= 0)
        text += QStringLiteral("  ") + QString::number(p.bytes_per_s) + QStringLiteral(" bytes/s");
    // Whole seconds, rounded up, so the line never says 0 s while any remain.
    if (p.ms_left > 0) {
        text += QStringLiteral("  ") + QString::number((p.ms_left + 999) / 1000) +
                QStringLiteral(" s left");
    }
    return text;
}

}  // namespace velko
