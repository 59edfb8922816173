// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace velko {

namespace small_fs_detail {

inline bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

// A mount namespace of its own: as root directly, as anyone else inside a
// user namespace where the user is root.
inline bool OwnMounts() {
    if (unshare(CLONE_NEWNS) == 0) return true;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return WriteText("/proc/self/setgroups", "deny") &&
           WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace small_fs_detail

// Runs 'body' in a child process whose working folder is a fresh file system
// of 'bytes' bytes, seen by that child alone, so that 'body' can fill a real
// disk. Returns what 'body' returned (a note when the child failed), or
// nothing where no file system can be mounted (neither root nor user namespaces).
inline std::optional<std::string> OnSmallFileSystem(size_t bytes,
                                                    const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(out[0]);
        const std::string size = "size=" + std::to_string(bytes);
        if (!small_fs_detail::OwnMounts() ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", here.constData(), "tmpfs", 0, size.c_str()) != 0 ||
            chdir(here.constData()) != 0)
            _exit(77);
        const std::string result = body();
        const bool sent = write(out[1], result.data(), result.size()) == ssize_t(result.size());
        _exit(sent ? 0 : 1);
    }
    close(out[1]);
    std::string result;
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) result.append(chunk, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed (wait status " + std::to_string(status) + ")";
    return result;
}

}  // namespace velko
