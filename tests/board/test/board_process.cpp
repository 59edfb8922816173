// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_process.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velko::board::test {

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

BoardProcess::~BoardProcess() {
    stop();
}

bool BoardProcess::start(const std::vector<std::string>& args, std::string& error) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // A crashed test must not leave a board running.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    report_fd_ = out[0];
    if (!read_report_line(pty_, 5000)) {
        error = "the board did not report its pty";
        return false;
    }
    return true;
}

bool BoardProcess::read_report_line(std::string& line, int timeout_ms) {
    static const std::string kReset = "reset: ";
    const int64_t end = NowMs() + timeout_ms;
    for (;;) {
        size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (line.rfind(kReset, 0) != 0) return true;
            resets_.push_back(line.substr(kReset.size()));
            continue;
        }
        const int64_t left = std::max<int64_t>(0, end - NowMs());
        pollfd p{report_fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) {
            if (left == 0) return false;
            continue;
        }
        char buf[256];
        ssize_t n = ::read(report_fd_, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

bool BoardProcess::set_baud(int fd, unsigned baud) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

int BoardProcess::open_port(unsigned baud) {
    int fd = ::open(pty_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!set_baud(fd, baud)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void BoardProcess::close_port(int fd) {
    if (fd >= 0) ::close(fd);
}

bool BoardProcess::write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool BoardProcess::write_all(int fd, const std::string& text) {
    return write_all(fd, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> BoardProcess::read_bytes(int fd, size_t want, int timeout_ms) {
    std::vector<uint8_t> got;
    const int64_t end = NowMs() + timeout_ms;
    while (got.size() < want) {
        const int64_t left = end - NowMs();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        uint8_t buf[256];
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - got.size()));
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
}

std::string BoardProcess::read_until(int fd, const std::string& text, int timeout_ms) {
    std::string got;
    const int64_t end = NowMs() + timeout_ms;
    while (got.find(text) == std::string::npos) {
        const int64_t left = end - NowMs();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

bool BoardProcess::dump(int timeout_ms) {
    if (pid_ <= 0 || kill(pid_, SIGUSR1) != 0) return false;
    std::string line;
    while (read_report_line(line, timeout_ms))
        if (line.rfind("flash dumped to ", 0) == 0) return true;
    return false;
}

std::vector<std::string> BoardProcess::resets() {
    std::string line;
    // Everything reported by now; any other line would be a dump's, which
    // nobody waits for here.
    while (report_fd_ >= 0 && read_report_line(line, 0)) {
    }
    return resets_;
}

int BoardProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    int result = -1;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        usleep(10'000);
    }
    if (result == -1 && waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (report_fd_ >= 0) ::close(report_fd_);
    report_fd_ = -1;
    return result;
}

}  // namespace velko::board::test
