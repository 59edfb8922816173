// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "flash/upload_progress.h"

namespace velko {
namespace {

struct ProgressCase {
    int64_t done, total, page_bytes, elapsed_ms;
    QString text;
};

TEST(UploadProgress, ShowsPagesRateAndTimeLeftOnceKnown) {
    const ProgressCase cases[] = {
        {0, 240, 128, 0, "0 %  0 / 240 pages"},
        {0, 240, 128, 500, "0 %  0 / 240 pages"},
        {1, 240, 128, 0, "0 %  1 / 240 pages"},  // a clock that did not move gives no rate
        {120, 240, 128, 2100, "50 %  120 / 240 pages  7314 bytes/s  3 s left"},
        {239, 240, 128, 4183, "99 %  239 / 240 pages  7313 bytes/s  1 s left"},
        {240, 240, 128, 4200, "100 %  240 / 240 pages  7314 bytes/s"},
        {3, 256, 128, 3, "1 %  3 / 256 pages  128000 bytes/s  1 s left"},
        {300, 240, 128, 4200, "100 %  240 / 240 pages  7314 bytes/s"},  // held to the total
        {0, 0, 128, 0, "0 %  0 / 0 pages"},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ProgressText(MeasureProgress(c.done, c.total, c.page_bytes, c.elapsed_ms)),
                  c.text);
    }
    const UploadProgress half = MeasureProgress(120, 240, 128, 2100);
    EXPECT_EQ(half.percent, 50);
    EXPECT_EQ(half.ms_left, 2100);
}

}  // namespace
}  // namespace velko
