// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// Held in the working folder while Velko runs, so a second Velko does not
// share its settings, buffer and history files. The file stays behind; only
// the lock on it counts, and the system drops that when a Velko dies.
constexpr char kFolderLockFile[] = ".velko.lock";

struct FolderLockResult;

// The lock on one folder; released when it goes (or by release()).
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    bool held() const { return fd_ >= 0; }
    // Before a restart: the new Velko must find the folder free.
    void release();

private:
    friend FolderLockResult LockFolder(const QString& folder);
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

enum class FolderLockState {
    held,    // this Velko has the folder now
    taken,   // another Velko has it
    failed,  // no lock file could be made or locked (a missing or read-only folder)
};

struct FolderLockResult {
    FolderLockState state = FolderLockState::failed;
    FolderLock lock;         // held when state is held
    int64_t holder_pid = 0;  // when taken: the other Velko's pid, 0 if it has not said yet
    QString error;           // when failed: the system's reason
};

// Locks 'folder' for this process, without waiting, and leaves this
// process's pid in the lock file for the message of the next one.
[[nodiscard]] FolderLockResult LockFolder(const QString& folder);

// "another Velko (pid N) uses this folder; start it from another folder for a second board"
QString FolderTakenMessage(int64_t pid);

// For a folder whose lock failed with 'error' (a .velko.lock folder, another
// user's lock file): "files of this folder are not protected against a second
// Velko (.velko.lock: Permission denied)".
QString FolderUnguardedMessage(const QString& error);

}  // namespace velko
