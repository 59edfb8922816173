// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velko::board {

PtyLink::~PtyLink() {
    remove_link();
    if (watch_ >= 0) ::close(watch_);
    if (master_ >= 0) ::close(master_);
}

bool PtyLink::open(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    slave_path_ = name;
    if (::ioctl(master_, TIOCGPTN, &number_) != 0) {
        error = std::string("cannot number the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    SetHostLineDefaults(master_, 115200);
    // The master reports hang-up only once a slave has been closed; open and
    // close it once, so "no host" reads the same before the first open as after.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave >= 0) ::close(slave);
    // inotify reports the opens and closes of the device node in order; the
    // master's hang-up state alone misses a close and reopen between two looks.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, slave_path_.c_str(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
    return true;
}

bool PtyLink::make_link(const std::string& link, std::string& error) {
    // Build the new link beside the old one and rename it over, so a reader
    // never finds the path missing or dangling.
    const std::string tmp = link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(slave_path_.c_str(), tmp.c_str()) != 0 ||
        ::rename(tmp.c_str(), link.c_str()) != 0) {
        error = link + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    link_ = link;
    return true;
}

void PtyLink::remove_link() {
    if (link_.empty()) return;
    // Only remove the link if it is still ours: another board may have taken it.
    char target[256];
    ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        if (slave_path_ == target) ::unlink(link_.c_str());
    }
    link_.clear();
}

PtyLink::Change PtyLink::poll_slave() {
    const bool was_open = slave_open_;
    bool fresh_open = false;
    if (watch_ >= 0) {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            ssize_t n = ::read(watch_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
                if (e->mask & IN_OPEN) {
                    if (open_count_++ == 0) fresh_open = true;
                } else if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                    if (open_count_ > 0) --open_count_;
                }
                off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
    // Whether a slave descriptor is open now, the master's hang-up state says
    // exactly; inotify merges identical events in a row, so its count can only
    // be trusted to spot an open from nothing.
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return Change::kNone;
    slave_open_ = (p.revents & POLLHUP) == 0;
    if (!slave_open_) open_count_ = 0;
    if (watch_ < 0) fresh_open = slave_open_ && !was_open;
    if (fresh_open) return Change::kOpened;
    if (was_open && !slave_open_) return Change::kClosed;
    return Change::kNone;
}

size_t PtyLink::read(std::span<uint8_t> into) {
    ssize_t n = ::read(master_, into.data(), into.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t PtyLink::write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return 0;
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
}

HostLine PtyLink::host_line() const {
    HostLine line;
    ReadHostLine(master_, line);
    return line;
}

}  // namespace velko::board
