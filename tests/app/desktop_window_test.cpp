// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/desktop_window.h"
#include "app/title.h"

namespace velko {
namespace {

struct DesktopCase {
    int number;
    const char* folder;  // what ends the title, "" for nothing
    int64_t x, y;
};

TEST(DesktopWindow, FoldersAfterTheFirstNameThemselvesAndOpenInACascade) {
    const DesktopCase cases[] = {
        {0, "", 100, 100},           // a folder of the user's choosing
        {1, "", 100, 100},           // velko: the first desktop window
        {2, "velko-2", 140, 140},    //
        {3, "velko-3", 180, 180},    //
        {9, "velko-9", 420, 420},    // the last step of the cascade
        {10, "velko-10", 140, 140},  // and the first again
        {99, "velko-99", 100 + 40 * 2, 100 + 40 * 2},
    };
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.number);
        AppState s;
        TakeDesktopFolder(s, c.number);
        EXPECT_EQ(s.desktop_folder, c.folder);
        EXPECT_EQ(s.win_x, c.x);
        EXPECT_EQ(s.win_y, c.y);
        const QString title = TitleText(s);
        if (*c.folder)
            EXPECT_TRUE(title.endsWith(QStringLiteral(" [CLOSED] - ") + c.folder))
                << title.toStdString();
        else
            EXPECT_TRUE(title.endsWith(" [CLOSED]")) << title.toStdString();
    }
}

}  // namespace
}  // namespace velko
