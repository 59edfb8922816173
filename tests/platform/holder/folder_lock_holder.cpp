// SPDX-License-Identifier: GPL-3.0-or-later
// A second Velko for the folder-lock tests: takes a folder as Velko would,
// reports on one line what it got, and keeps it until its stdin closes.
//   velko_folder_lock_holder FOLDER     ->  held | taken PID | failed TEXT
//   velko_folder_lock_holder --desktop  ->  held PATH | failed TEXT (data home from the
//   environment)

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/folder_lock.h"
#include "platform/home_folder.h"

using namespace velko;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FolderLock lock;
    if (std::strcmp(argv[1], "--desktop") == 0) {
        DesktopFolder d = ChooseDesktopFolder(DataHome());
        if (d.path.isEmpty())
            std::printf("failed %s\n", qPrintable(d.error));
        else
            std::printf("held %s\n", qPrintable(d.path));
        lock = std::move(d.lock);
    } else {
        FolderLockResult r = LockFolder(QString::fromLocal8Bit(argv[1]));
        if (r.state == FolderLockState::held)
            std::printf("held\n");
        else if (r.state == FolderLockState::taken)
            std::printf("taken %lld\n", static_cast<long long>(r.holder_pid));
        else
            std::printf("failed %s\n", qPrintable(r.error));
        lock = std::move(r.lock);
    }
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
