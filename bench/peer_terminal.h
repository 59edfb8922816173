// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A peer to measure the program against: the command line VELKO_PEER names
// (for example a console serial terminal inside a terminal multiplexer), run
// by /bin/sh in a terminal of this benchmark's own, with "{port}" in it
// replaced by the serial device's path and "{id}" by a name of this run's own
// (for a multiplexer's socket, so runs side by side do not meet). Everything it starts carries a
// mark in its environment, so its CPU is counted however its processes fork, detach or daemonise.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velko {

constexpr unsigned short kPeerColumns = 120;  // the peer's terminal, near the window's view
constexpr unsigned short kPeerRows = 40;

// The peer's command line, or empty when VELKO_PEER is not set.
inline std::string PeerCommand() {
    const char* v = std::getenv("VELKO_PEER");
    return v ? std::string(v) : std::string();
}

// CPU seconds (user + system) of one process so far, from /proc: the time its
// threads ran, in ns, where the kernel keeps it (the clock ticks of
// /proc/PID/stat, 10 ms each, would be a tenth of a peer's figure); -1 when
// the process is gone.
inline double ProcessCpuSeconds(int pid, std::string* name = nullptr) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream in(dir + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return -1;
    if (name) *name = stat.substr(open + 1, close - open - 1);
    std::error_code ec;
    long long ran_ns = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", ec)) {
        std::ifstream sched(task.path() / "schedstat");
        long long ns = 0;
        if (sched >> ns) {
            ran_ns += ns;
            any = true;
        }
    }
    if (any) return double(ran_ns) / 1e9;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) rest >> field;
    long long utime = 0, stime = 0;
    rest >> utime >> stime;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

class PeerTerminal {
public:
    // What the peer's processes used, each by its name, and in all.
    struct Cpu {
        std::map<int, double> by_pid;
        std::map<int, std::string> names;
        double Total() const {
            double sum = 0;
            for (const auto& [pid, s] : by_pid) sum += s;
            return sum;
        }
    };

    PeerTerminal(const std::string& command, const std::string& port_path) {
        const std::string id =
            "velko-peer-" + std::to_string(::getpid()) + "-" + std::to_string(next_run_++);
        mark_ = "VELKO_PEER_RUN=" + id;
        command_ = command;
        for (size_t at; (at = command_.find("{port}")) != std::string::npos;)
            command_.replace(at, 6, port_path);
        for (size_t at; (at = command_.find("{id}")) != std::string::npos;)
            command_.replace(at, 4, id);
        terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) return;
        const winsize size{kPeerRows, kPeerColumns, 0, 0};
        ::ioctl(terminal_, TIOCSWINSZ, &size);
        const std::string slave = ptsname(terminal_);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMUX", 4) != 0 && std::strncmp(*e, "TERM=", 5) != 0)
                env.emplace_back(*e);
        env.push_back("TERM=xterm-256color");
        env.push_back(mark_);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};

        shell_ = ::fork();
        if (shell_ == 0) {  // only async-signal-safe calls until the exec
            ::setsid();
            const int tty = ::open(slave.c_str(), O_RDWR);
            if (tty < 0) ::_exit(126);
            ::ioctl(tty, TIOCSCTTY, 0);
            ::dup2(tty, 0);
            ::dup2(tty, 1);
            ::dup2(tty, 2);
            ::close_range(3, ~0U, 0);
            ::execve("/bin/sh", const_cast<char**>(argv), envp.data());
            ::_exit(127);
        }
        drain_ = std::thread([this] { Drain(); });
    }
    ~PeerTerminal() { Stop(); }
    PeerTerminal(const PeerTerminal&) = delete;
    PeerTerminal& operator=(const PeerTerminal&) = delete;

    const std::string& command() const { return command_; }

    // Waits until one of the peer's processes holds 'path' open; false when
    // none did within 'bound_s'.
    bool WaitOpened(const std::string& path, double bound_s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound_s);
        while (std::chrono::steady_clock::now() < end) {
            for (int pid : Pids()) {
                std::error_code ec;
                for (const auto& fd : std::filesystem::directory_iterator(
                         "/proc/" + std::to_string(pid) + "/fd", ec))
                    if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits until the peer has drawn nothing for 'quiet_ms' (its terminal shows
    // what it read), at most 'bound_s'.
    void WaitDrawn(int quiet_ms, double bound_s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound_s);
        int64_t seen = drawn_.load();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int64_t now = drawn_.load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >=
                       std::chrono::milliseconds(quiet_ms)) {
                return;
            }
        }
    }

    // Bytes the peer wrote to its terminal so far.
    int64_t drawn() const { return drawn_.load(); }

    Cpu CpuNow() const {
        Cpu cpu;
        for (int pid : Pids()) {
            std::string name;
            const double s = ProcessCpuSeconds(pid, &name);
            if (s < 0) continue;
            cpu.by_pid[pid] = s;
            cpu.names[pid] = name;
        }
        return cpu;
    }

    // What each process name used between 'before' and 'after', as
    // "name s, name s" in CPU seconds per MB of 'mb'.
    static std::string Breakdown(const Cpu& before, const Cpu& after, double mb) {
        std::map<std::string, double> by_name;
        for (const auto& [pid, s] : after.by_pid) {
            const auto was = before.by_pid.find(pid);
            by_name[after.names.at(pid)] += s - (was == before.by_pid.end() ? 0 : was->second);
        }
        std::string out;
        char buf[128];
        for (const auto& [name, s] : by_name) {
            std::snprintf(buf, sizeof buf, "%s%s %.3f", out.empty() ? "" : " + ", name.c_str(),
                          s / mb);
            out += buf;
        }
        return out;
    }

    // Ends every process the peer started, then the terminal.
    void Stop() {
        if (shell_ <= 0) return;
        for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
            const std::vector<int> pids = Pids();
            if (pids.empty()) break;
            for (int pid : pids) ::kill(pid, sig);
            for (int i = 0; i < 50 && !Pids().empty(); ++i) {
                ::waitpid(shell_, nullptr, WNOHANG);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ::waitpid(shell_, nullptr, 0);
        shell_ = -1;
        stop_ = true;
        if (drain_.joinable()) drain_.join();
        ::close(terminal_);
    }

private:
    // The processes that carry this run's mark (zombies included until reaped).
    std::vector<int> Pids() const {
        std::vector<int> pids;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream env(entry.path() / "environ", std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(env)),
                                  std::istreambuf_iterator<char>());
            for (size_t at = 0; at < all.size();) {
                const size_t end = all.find('\0', at);
                if (all.compare(at, (end == std::string::npos ? all.size() : end) - at, mark_) ==
                    0) {
                    pids.push_back(std::stoi(name));
                    break;
                }
                if (end == std::string::npos) break;
                at = end + 1;
            }
        }
        return pids;
    }

    // Reads what the peer draws, as a terminal on screen would take it.
    void Drain() {
        char buf[65536];
        while (!stop_) {
            pollfd p{terminal_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t got = ::read(terminal_, buf, sizeof buf);
            if (got > 0)
                drawn_ += got;
            else if (got < 0 && errno != EINTR && errno != EAGAIN)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(10));  // no one on the far side yet
        }
    }

    static inline int next_run_ = 0;
    std::string mark_;
    std::string command_;
    int terminal_ = -1;
    pid_t shell_ = -1;
    std::thread drain_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> drawn_{0};
};

}  // namespace velko
