// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_strip.h"

#include <gtest/gtest.h>

#include <QImage>

#include "drive_modal.h"
#include "ui/main_window.h"

namespace velko {
namespace {

TEST(ProgressStrip, ThePageLoopCoversTheStatusLineWithABarAndItsTextThenGoes) {
    WindowApp t;
    EXPECT_FALSE(t.window.progress->isVisible()) << "the status line is the normal one at first";
    t.window.flash_progress(120, 240, 128, 2100);
    ProgressStrip* strip = t.window.progress;
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->geometry(), t.window.status->geometry());
    EXPECT_EQ(strip->text(), "50 %  120 / 240 pages  7314 bytes/s  3 s left");

    // Half of it is bar, half the status line's background.
    const QImage shot = strip->grab().toImage();
    const int y = shot.height() - 2;  // below the text
    const QColor bar = shot.pixelColor(shot.width() / 4, y);
    const QColor rest = shot.pixelColor(shot.width() * 3 / 4, y);
    EXPECT_EQ(rest, QColor(0x1A, 0x1A, 0x1A));
    EXPECT_NE(bar, rest);

    // Resized with the window, it stays over the status line.
    t.window.resize(t.window.width() + 40, t.window.height() + 30);
    EXPECT_EQ(strip->geometry(), t.window.status->geometry());

    t.window.flash_progress(240, 240, 128, 4200);
    EXPECT_EQ(strip->percent(), 100);
    EXPECT_EQ(strip->grab().toImage().pixelColor(shot.width() * 3 / 4, y), bar);
    t.window.flash_progress_over();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(t.window.status->isVisible());
}

}  // namespace
}  // namespace velko
