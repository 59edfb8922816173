// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <utility>

namespace velko {

namespace {

// Moves bytes from a descriptor into a bounded queue on a thread of its own, so input is collected
// while the caller is busy. The thread waits for room, polls, then reads under mutex_, which also
// guards the queue and the end state. Callers take queued bytes first and then read the descriptor
// directly, so order is kept. arrived_ wakes a waiting caller, room_ a thread stopped by a full
// queue, and wake_ one blocked in poll().
int Clamped(size_t n) {
    return n < size_t(INT_MAX) ? int(n) : INT_MAX;
}

}  // namespace

int PortReader::start(int fd) {
    stop();
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return errno;
    fd_ = fd;
    try {
        thread_ = std::thread(&PortReader::run, this);
    } catch (const std::system_error& e) {
        ::close(wake_);
        wake_ = -1;
        fd_ = -1;
        // A failure without a code still returns nonzero, since 0 means started.
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
    pthread_setname_np(thread_.native_handle(), "velko-rx");
    return 0;
}

void PortReader::stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so the thread can't miss it between testing its condition and
            // going to sleep.
            stop_ = true;
        }
        room_.notify_all();
        // The thread may be waiting for room or sitting in poll(), so both are woken. wake_ may be
        // closed only after the join, as poll() still uses it.
        const uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
    std::lock_guard lock(mutex_);
    fd_ = -1;
    queue_.clear();
    stop_ = false;
    ended_ = false;
    end_errno_ = 0;
}

void PortReader::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // While the queue is full, further input stays in the kernel.
            room_.wait(lock, [this] { return stop_ || queue_.room() > 0; });
            if (stop_) return;
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::lock_guard lock(mutex_);
            ended_ = true;
            end_errno_ = errno;
            arrived_.notify_all();
            return;
        }
        if (p[1].revents != 0) return;
        const bool hung_up = (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (p[0].revents != 0 && !fill(hung_up)) return;
    }
}

bool PortReader::fill(bool hung_up) {
    // Reading and queueing happen under one lock; otherwise take() could read later bytes directly
    // before these were queued.
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    const std::span<uint8_t> room = queue_.free_run();
    const ssize_t got = ::read(fd_, room.data(), room.size());
    if (got > 0) {
        queue_.commit(size_t(got));
        arrived_.notify_all();
        // Runs on the reader thread with mutex_ held, so the notice must be brief; calling stop()
        // from it would make the thread join itself.
        if (notice_) notice_();
        return true;
    }
    const int err = got < 0 ? errno : 0;
    if (got < 0 && (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)) return true;
    // A raw tty with VMIN 0 reads 0 when nothing waits: only with the hang-up
    // is that the end. A hung-up tty polls readable for ever, so the thread
    // ends here rather than spin.
    if (got == 0 && !hung_up) return true;
    ended_ = true;
    end_errno_ = got < 0 ? err : EIO;
    arrived_.notify_all();
    return false;
}

int PortReader::waiting(int& err) {
    std::lock_guard lock(mutex_);
    int kernel = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &kernel) != 0) {
        // An error is held back while queued bytes remain to be taken.
        if (queue_.empty()) {
            err = fd_ < 0 ? EBADF : errno;
            return -1;
        }
        kernel = 0;
    }
    return Clamped(queue_.size() + size_t(kernel));
}

int PortReader::take(std::span<uint8_t> into, int& err) {
    into = into.first(size_t(Clamped(into.size())));
    std::lock_guard lock(mutex_);
    const size_t queued = queue_.take(into);
    if (queued > 0) room_.notify_one();
    // Fewer bytes than asked for means the queue is now empty: asked for 10 with 4 queued, up to 6
    // more are read directly.
    if (queued == into.size() || fd_ < 0) return int(queued);
    // Nothing is left queued: what the thread has not moved yet comes
    // straight from the kernel, behind the queued bytes.
    const ssize_t direct = ::read(fd_, into.data() + queued, into.size() - queued);
    if (direct > 0) return int(queued + size_t(direct));
    // With some bytes already taken, their count is returned rather than the error.
    if (direct < 0 && queued == 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        err = errno;
        return -1;
    }
    return int(queued);
}

bool PortReader::wait_for_input(int timeout_ms) {
    std::unique_lock lock(mutex_);
    const auto in_kernel = [this] {
        int kernel = 0;
        return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &kernel) == 0 && kernel > 0;
    };
    if (!queue_.empty() || in_kernel()) return true;
    // The end of input also ends the wait, so a lost port doesn't use up the timeout.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0),
                      [this] { return !queue_.empty() || ended_ || fd_ < 0; });
    return !queue_.empty() || in_kernel();
}

void PortReader::set_notice(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
}

bool PortReader::ended(int& err) {
    std::lock_guard lock(mutex_);
    // The end is reported only once the queue is drained, so the last bytes aren't lost.
    if (!ended_ || !queue_.empty()) return false;
    err = end_errno_;
    return true;
}

}  // namespace velko
