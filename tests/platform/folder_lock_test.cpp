// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "lock_holder.h"
#include "platform/folder_lock.h"

namespace velko {
namespace {

QString LockFileText(const QString& folder) {
    QFile f(folder + "/.velko.lock");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

TEST(FolderLock, AnotherProcessHoldingTheFolderIsNamedByItsPid) {
    QTemporaryDir dir;
    LockHolder other({dir.path()});
    ASSERT_EQ(other.line, "held");
    EXPECT_EQ(LockFileText(dir.path()), QString::number(other.pid()) + "\n");

    const FolderLockResult r = LockFolder(dir.path());
    EXPECT_EQ(r.state, FolderLockState::taken);
    EXPECT_FALSE(r.lock.held());
    EXPECT_EQ(r.holder_pid, other.pid());
    EXPECT_EQ(FolderTakenMessage(r.holder_pid),
              "another Velko (pid " + QString::number(other.pid()) +
                  ") uses this folder; start it from another folder for a second board");
    // The refused Velko leaves the holder's pid in place.
    EXPECT_EQ(LockFileText(dir.path()), QString::number(other.pid()) + "\n");

    other.End();
    const FolderLockResult after = LockFolder(dir.path());
    EXPECT_EQ(after.state, FolderLockState::held);
    EXPECT_TRUE(after.lock.held());
    EXPECT_EQ(LockFileText(dir.path()), QString::number(getpid()) + "\n");
}

TEST(FolderLock, AVelkoThatDiedLeavesItsFolderFree) {
    QTemporaryDir dir;
    LockHolder crashed({dir.path()});
    ASSERT_EQ(crashed.line, "held");
    crashed.Kill();
    ASSERT_TRUE(QFile::exists(dir.filePath(".velko.lock")));  // stale file, no lock
    EXPECT_EQ(LockFolder(dir.path()).state, FolderLockState::held);
}

TEST(FolderLock, HeldUntilReleasedAndMovedWithoutALapse) {
    QTemporaryDir dir;
    FolderLockResult mine = LockFolder(dir.path());
    ASSERT_EQ(mine.state, FolderLockState::held);
    const QString me = QString::number(getpid());
    EXPECT_EQ(LockFolder(dir.path()).holder_pid, getpid());  // a second open counts as another
    EXPECT_EQ(LockHolder({dir.path()}).line, "taken " + me);

    FolderLock moved = std::move(mine.lock);
    EXPECT_FALSE(mine.lock.held());
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(LockHolder({dir.path()}).line, "taken " + me);

    moved.release();
    EXPECT_FALSE(moved.held());
    EXPECT_EQ(LockHolder({dir.path()}).line, "held");
}

TEST(FolderLock, AChildProcessDoesNotKeepTheFolder) {
    QTemporaryDir dir, elsewhere;
    FolderLockResult mine = LockFolder(dir.path());
    ASSERT_EQ(mine.state, FolderLockState::held);
    // Started while the lock is held, as a browser or a restarted Velko would be.
    LockHolder child({elsewhere.path()});
    ASSERT_EQ(child.line, "held");
    mine.lock.release();
    EXPECT_EQ(LockHolder({dir.path()}).line, "held");
}

TEST(FolderLock, AFolderThatIsNotThereFails) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing");
    const FolderLockResult r = LockFolder(missing);
    EXPECT_EQ(r.state, FolderLockState::failed);
    EXPECT_EQ(r.error, "No such file or directory");
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(FolderTakenMessage(0),
              "another Velko uses this folder; start it from another folder for a second board");
}

}  // namespace
}  // namespace velko
