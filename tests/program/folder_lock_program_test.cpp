// SPDX-License-Identifier: GPL-3.0-or-later
// One Velko per folder, as the real program enforces it at its start.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "../platform/lock_holder.h"
#include "platform/folder_lock.h"
#include "support/velko_process.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {
namespace {

// Upper bound for a window to come up on the offscreen platform.
constexpr int kStartBoundMs = 20000;

// A windowed velko that runs until the test ends with it (a terminate).
struct RunningVelko {
    QProcess p;
    RunningVelko(const QStringList& args, const QString& folder, const QProcessEnvironment& env) {
        StartProgram(p, args, folder, env);
    }
    ~RunningVelko() {
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    int64_t pid() const { return p.processId(); }
    // Until 'folder' is held by this process; false when it never is.
    bool WaitUntilItHolds(const QString& folder) {
        // A probe with LockFolder would hold the folder for a moment and could
        // turn the starting Velko away: wait for its pid in the lock file
        // (written once it holds the lock), then check the lock itself.
        QFile file(folder + "/" + kFolderLockFile);
        for (int waited = 0; waited < kStartBoundMs; waited += 20) {
            if (file.open(QIODevice::ReadOnly)) {
                const bool mine = file.readAll().trimmed() == QByteArray::number(pid());
                file.close();
                if (mine) break;
            }
            QThread::msleep(20);
        }
        const FolderLockResult probe = LockFolder(folder);
        return probe.state == FolderLockState::taken && probe.holder_pid == pid();
    }
    QString WorkingFolder() const {
        return QFileInfo("/proc/" + QString::number(pid()) + "/cwd").canonicalFilePath();
    }
};

TEST(FolderLockProgram, AFolderAnotherVelkoHoldsIsRefusedBeforeAnyFileIsTouched) {
    QTemporaryDir dir;
    LockHolder other({dir.path()});
    ASSERT_EQ(other.line, "held");
    const ProgramRun run = RunProgram({}, dir.path(), Offscreen());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, FolderTakenMessage(other.pid()) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{kFolderLockFile});
}

TEST(FolderLockProgram, ARunningVelkoKeepsASecondOutOfItsFolder) {
    QTemporaryDir dir;
    RunningVelko first({}, dir.path(), Offscreen());
    ASSERT_TRUE(first.WaitUntilItHolds(dir.path()));
    const ProgramRun second = RunProgram({}, dir.path(), Offscreen());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, FolderTakenMessage(first.pid()) + "\n");
}

TEST(FolderLockProgram, TheDesktopEntryTakesTheNextDataFolderWhenTheFirstIsHeld) {
    QTemporaryDir home;
    const QString data = home.filePath("data");
    QProcessEnvironment env = Offscreen();
    env.insert("XDG_DATA_HOME", data);
    env.insert("HOME", home.path());
    LockHolder other({"--desktop"}, env);
    ASSERT_EQ(other.line, "held " + data + "/velko");

    RunningVelko second({"--desktop"}, home.path(), env);
    ASSERT_TRUE(second.WaitUntilItHolds(data + "/velko-2"));
    EXPECT_EQ(second.WorkingFolder(), QFileInfo(data + "/velko-2").canonicalFilePath());
    // Neither the home folder nor the other board's folder got a file of it.
    EXPECT_EQ(FolderEntries(home.path()), QStringList{"data"});
    EXPECT_EQ(FolderEntries(data + "/velko"), QStringList{kFolderLockFile});
}

}  // namespace
}  // namespace velko
