// SPDX-License-Identifier: GPL-3.0-or-later
// A folder whose lock cannot be taken is used all the same, but not without a word.

#include <gtest/gtest.h>

#include <QDir>

#include "platform/folder_lock.h"
#include "session/startup.h"
#include "support/test_app.h"

namespace velko {
namespace {

TEST(FolderWarning, AFolderThatCannotBeLockedIsToldOnceAfterTheStartLines) {
    TestApp t;
    ASSERT_TRUE(QDir().mkdir(kFolderLockFile));  // where the lock file would go
    const FolderLockResult lock = LockFolder(QStringLiteral("."));
    ASSERT_EQ(lock.state, FolderLockState::failed);
    t.app.folder_warning = FolderUnguardedMessage(lock.error);
    StartUpCore(t.app);
    const QString& text = t.app.s.TerminalText;
    EXPECT_TRUE(
        text.endsWith("[SYS] Velko ready. Press COM button to connect.\n"
                      "[SYS] WARNING: files of this folder are not protected against a "
                      "second Velko (.velko.lock: Is a directory)\n"))
        << text.toStdString();
    EXPECT_EQ(text.count("not protected"), 1);
}

}  // namespace
}  // namespace velko
