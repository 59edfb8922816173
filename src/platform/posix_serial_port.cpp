// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_serial_port.h"

// The kernel's termios2 (any rate via BOTHER) clashes with <termios.h>, so this
// file uses the kernel's definitions only.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace velko {

namespace {

constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;

bool MeansDeviceGone(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}

// A pseudo-terminal and some adapters have no modem lines to set.
bool MeansNoModemLines(int err) {
    return err == ENOTTY || err == EINVAL;
}

int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void MakeRaw8N1(termios2& t, int64_t baud) {
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC |
                           IXON | IXOFF | IXANY | INPCK | IMAXBEL);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    t.c_ispeed = speed_t(baud);
    t.c_ospeed = speed_t(baud);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

}  // namespace

PosixSerialPort::~PosixSerialPort() {
    PosixSerialPort::close();
}

bool PosixSerialPort::fail(int err) {
    last_error_ = err;
    return false;
}

int PosixSerialPort::io_failed(int err) {
    last_error_ = err;
    if (MeansDeviceGone(err)) gone_ = true;
    return -1;
}

bool PosixSerialPort::open(const std::string& device, int64_t baud) {
    close();
    if (baud <= 0 || baud > int64_t(UINT32_MAX)) return fail(EINVAL);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int err = configure(fd, baud);
    if (err == 0) err = reader_.start(fd);
    if (err != 0) {
        if (exclusive_) ::ioctl(fd, TIOCNXCL);
        exclusive_ = false;
        ::close(fd);
        return fail(err);
    }
    fd_ = fd;
    gone_ = false;
    return true;
}

int PosixSerialPort::configure(int fd, int64_t baud) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return errno;  // ENOTTY: not a serial device

    // TIOCEXCL keeps other opens out but root passes it; the lock also stops
    // programs that take the same advisory lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return EBUSY;
    int held = 0;
    if (::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0) return EBUSY;
    if (::ioctl(fd, TIOCEXCL) != 0) return errno;
    exclusive_ = true;

    MakeRaw8N1(t, baud);
    if (::ioctl(fd, TCSETS2, &t) != 0) return errno;
    termios2 back{};
    if (::ioctl(fd, TCGETS2, &back) != 0) return errno;
    // A driver that can't make the rate quietly stores the nearest it can.
    if (int64_t(back.c_ospeed) != baud) return EINVAL;

    const int rts = TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &rts) != 0 && !MeansNoModemLines(errno)) return errno;
    return 0;
}

bool PosixSerialPort::set_baud(int64_t baud) {
    if (fd_ < 0) return fail(EBADF);
    if (baud <= 0 || baud > int64_t(UINT32_MAX)) return fail(EINVAL);
    termios2 old{};
    if (::ioctl(fd_, TCGETS2, &old) != 0) return fail(errno);
    termios2 t = old;
    MakeRaw8N1(t, baud);
    // At once, not after the output drained: a drain at a slow rate could hold
    // the window for minutes, and the caller has dropped what still had to go.
    int err = ::ioctl(fd_, TCSETS2, &t) == 0 ? 0 : errno;
    termios2 back{};
    if (err == 0 && ::ioctl(fd_, TCGETS2, &back) != 0) err = errno;
    // A driver that can't make the rate quietly stores the nearest it can.
    if (err == 0 && int64_t(back.c_ospeed) != baud) err = EINVAL;
    if (err == 0) return true;
    ::ioctl(fd_, TCSETS2, &old);
    return fail(err);
}

void PosixSerialPort::close() {
    if (fd_ < 0) return;
    reader_.stop();  // before the descriptor goes: the thread polls it
    if (exclusive_) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // also drops the flock
    fd_ = -1;
    exclusive_ = false;
    gone_ = false;
}

int PosixSerialPort::bytes_waiting() {
    if (fd_ < 0) return io_failed(EBADF);
    int err = 0;
    const int count = reader_.waiting(err);
    return count >= 0 ? count : io_failed(err);
}

int PosixSerialPort::read(std::span<uint8_t> into) {
    if (fd_ < 0) return io_failed(EBADF);
    if (into.empty()) return 0;
    int err = 0;
    const int got = reader_.take(into, err);
    return got >= 0 ? got : io_failed(err);
}

int PosixSerialPort::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return io_failed(EBADF);
    if (bytes.empty()) return 0;
    const size_t want = bytes.size() < size_t(INT_MAX) ? bytes.size() : size_t(INT_MAX);
    const ssize_t put = ::write(fd_, bytes.data(), want);
    if (put >= 0) return int(put);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return io_failed(errno);
}

// revents of one poll that waits at most timeout_ms in all (signals don't
// lengthen the wait); 0 on time-out or error.
int PosixSerialPort::poll_for(short events, int timeout_ms) {
    if (fd_ < 0) return 0;
    const int64_t deadline = MonotonicMs() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        pollfd p{fd_, events, 0};
        const int64_t left = deadline - MonotonicMs();
        const int r = ::poll(&p, 1, left > 0 ? int(left) : 0);
        if (r > 0) {
            if (p.revents & kGoneEvents) gone_ = true;
            return p.revents;
        }
        if (r == 0) return 0;
        if (errno != EINTR) {
            last_error_ = errno;
            return 0;
        }
    }
}

bool PosixSerialPort::wait_readable(int timeout_ms) {
    if (fd_ < 0) return false;
    return reader_.wait_for_input(timeout_ms);
}

bool PosixSerialPort::wait_writable(int timeout_ms) {
    const int revents = poll_for(POLLOUT, timeout_ms);
    return (revents & POLLOUT) && !(revents & kGoneEvents);
}

bool PosixSerialPort::set_dtr(bool on) {
    if (fd_ < 0) return fail(EBADF);
    const int dtr = TIOCM_DTR;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &dtr) == 0) return true;
    io_failed(errno);
    return false;
}

// Only once every byte that came before the loss has been read: the receive
// path shows them before the port is reported lost.
bool PosixSerialPort::hung_up() {
    if (fd_ < 0) return false;
    int err = 0;
    if (reader_.ended(err) && MeansDeviceGone(err)) gone_ = true;
    if (!gone_) poll_for(0, 0);
    if (!gone_) return false;
    return reader_.waiting(err) <= 0;
}

}  // namespace velko
