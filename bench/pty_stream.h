// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks over a real pseudo-terminal share: the numbered text
// stream, the far side that writes it from a child process (and notes when
// each write began), the program's window opened on the slave, and the clocks.

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "serial/connection.h"
#include "support/pty_app.h"
#include "ui/main_window.h"
#include "ui/terminal_view.h"

namespace velko {

constexpr int64_t kLine = 60;
constexpr int64_t kPacedRate = 92160;  // 921,600 baud, 10 bits a byte
constexpr int kPacedWriteMs = 10;

// A figure's input that a run may change: VELKO_<name> from the environment,
// else 'fallback'.
inline int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}
// Seconds each paced stream runs (VELKO_STREAM_SECONDS, 8 unless set).
inline int StreamSeconds() {
    return std::max(1, EnvInt("VELKO_STREAM_SECONDS", 8));
}
// How many times a benchmark that alternates two cases runs each (VELKO_ROUNDS, 3).
inline int Rounds() {
    return std::max(1, EnvInt("VELKO_ROUNDS", 3));
}

// Byte 'pos' on of the stream, 'n' of them: line i is its number in ten
// digits, a fixed text, CR LF. Safe in a forked child: no allocation.
inline void FillStream(char* out, int64_t pos, int64_t n) {
    static constexpr char kText[] = " T=23.5 C  H=41 %  the quick brown fox jumps ove\r\n";
    static_assert(sizeof kText - 1 + 10 == kLine);
    char line[kLine];
    std::memcpy(line + 10, kText, sizeof kText - 1);
    while (n > 0) {
        int64_t number = pos / kLine;
        for (int d = 9; d >= 0; --d, number /= 10) line[d] = char('0' + number % 10);
        const int64_t col = pos % kLine;
        const int64_t take = std::min(n, kLine - col);
        std::memcpy(out, line + col, size_t(take));
        out += take;
        pos += take;
        n -= take;
    }
}

inline QByteArray StreamBytes(int64_t pos, int64_t n) {
    QByteArray out(n, Qt::Uninitialized);
    FillStream(out.data(), pos, n);
    return out;
}

// Where the numbered stream stands at the end of 'shown', a text that holds
// the stream's bytes up to some point (its front may be cut): the number of
// bytes up to and with its last character; -1 when it does not read as the
// stream.
inline int64_t StreamEnd(const QString& shown) {
    const qsizetype crlf = shown.lastIndexOf(QLatin1StringView("\r\n"));
    if (crlf < 0) return shown.size() < kLine ? shown.size() : -1;
    const qsizetype start = crlf + 2 - kLine;
    if (start < 0) return -1;
    int64_t number = 0;
    for (qsizetype i = start; i < start + 10; ++i) {
        const char16_t c = shown[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c - u'0');
    }
    return (number + 1) * kLine + (shown.size() - crlf - 2);
}

inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The monotonic clock in ns, the same in every process: a write in the
// writer's child and a paint in the program compare directly.
inline int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Peak resident set of this process since the last ResetPeakRss, in MB.
inline void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The value below which the share 'p' of 'v' lies (nearest rank); 0 for none.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::max(1.0, std::ceil(p * double(v.size()))));
    return v[std::min(v.size(), rank) - 1];
}
inline double Median(const std::vector<double>& v) {
    return Percentile(v, 0.5);
}

inline bool WriteAll(int fd, const char* p, int64_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, p, size_t(n));
        if (put > 0) {
            p += put;
            n -= put;
        } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
    }
    return true;
}

// One write of a scheduled stream: at 'at_ns' after the start, the bytes up
// to 'end' go out.
struct WriteStep {
    int64_t at_ns = 0;
    int64_t end = 0;
};

// 'rate' bytes/s in kPacedWriteMs steps until 'total': each step writes what
// is due by then, so the steps' sizes vary by a byte and lines straddle them.
inline std::vector<WriteStep> PacedSteps(int64_t rate, int64_t total) {
    std::vector<WriteStep> steps;
    for (int64_t k = 1, end = 0; end < total; ++k) {
        end = std::min(total, rate * k * kPacedWriteMs / 1000);
        steps.push_back({k * kPacedWriteMs * 1000000, end});
    }
    return steps;
}

// 'lines' lines of the stream, one a write, each a random 'min_ms' to
// 'max_ms' after the one before: moments the program's timers cannot foresee.
inline std::vector<WriteStep> SpacedLines(int lines, int min_ms, int max_ms, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> gap(int64_t(min_ms) * 1000000,
                                               int64_t(max_ms) * 1000000);
    std::vector<WriteStep> steps;
    int64_t at = 0;
    for (int i = 1; i <= lines; ++i) {
        at += gap(rng);
        steps.push_back({at, i * kLine});
    }
    return steps;
}

// How the far side writes.
struct WriterPlan {
    int64_t total = 0;
    // The steps to write, or none: as fast as the pty takes the bytes.
    const std::vector<WriteStep>* steps = nullptr;
    // The bytes to write; none: the numbered stream.
    const QByteArray* data = nullptr;
    int close_after_ms = -1;  // >= 0: the master is closed this long after the last write
    int deadline_ms = 0;      // > 0: a device that does not wait: it sends what the pty takes
                              // until then and hangs up then
};

inline timespec After(const timespec& start, int64_t ns) {
    return {start.tv_sec + time_t((start.tv_nsec + ns) / 1000000000),
            long((start.tv_nsec + ns) % 1000000000)};
}

static_assert(std::atomic<int64_t>::is_always_lock_free);  // shared between processes

// The far side: a child process that writes the stream to the master once
// told to go, reports when its last write returned, then waits to be ended.
// Forked before the port opens, so it holds none of the program's descriptors
// but the master.
class StreamWriter {
public:
    StreamWriter(int master, const WriterPlan& plan) : plan_(plan) {
        if (plan.steps) {  // when each step began, shared with the child
            shared_bytes_ = kTimesAt + sizeof(int64_t) * plan.steps->size();
            shared_ = ::mmap(nullptr, shared_bytes_, PROT_READ | PROT_WRITE,
                             MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            if (shared_ == MAP_FAILED) {
                shared_ = nullptr;
                return;
            }
            begun_ = new (shared_) std::atomic<int64_t>(0);
            began_ns_ = reinterpret_cast<int64_t*>(static_cast<char*>(shared_) + kTimesAt);
        }
        int go[2], done[2];
        if (::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go[1]);
            ::close(done[0]);
            Child(master, go[0], done[1]);
        }
        ::close(go[0]);
        ::close(done[1]);
        go_ = go[1];
        done_ = done[0];
    }
    ~StreamWriter() {
        End();
        if (shared_) ::munmap(shared_, shared_bytes_);
    }
    bool ok() const { return pid_ > 0; }
    void Go() {
        started_ = Seconds();
        WriteAll(go_, "g", 1);
    }
    // Seconds from Go() until the writer's last write returned.
    double WaitWritten() {
        int64_t count = 0;
        ssize_t got = 0;
        while ((got = ::read(done_, &count, sizeof count)) < 0 && errno == EINTR) {
        }
        if (got == ssize_t(sizeof count)) written_ = count;
        return Seconds() - started_;
    }
    // Bytes the pty took, once WaitWritten() returned.
    int64_t written() const { return written_; }
    // Of a scheduled stream: how many steps have begun, and when step i did.
    int64_t stepsBegun() const { return begun_ ? begun_->load(std::memory_order_acquire) : 0; }
    int64_t stepBeganNs(int64_t i) const { return began_ns_[i]; }
    void End() {
        if (pid_ <= 0) return;
        ::close(go_);
        ::close(done_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    void Put(int master, char* buf, int64_t pos, int64_t n) {
        if (plan_.data) {
            if (!WriteAll(master, plan_.data->constData() + pos, n)) ::_exit(2);
            return;
        }
        FillStream(buf, pos, n);
        if (!WriteAll(master, buf, n)) ::_exit(2);
    }

    [[noreturn]] void Child(int master, int go, int done) {
        char c = 0;
        if (::read(go, &c, 1) != 1) ::_exit(1);
        static char buf[65520];  // whole lines
        const int64_t total = plan_.total;
        int64_t pos = 0;
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        if (plan_.deadline_ms > 0) {
            const timespec end = After(start, int64_t(plan_.deadline_ms) * 1000000);
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            for (timespec now = start;
                 pos < total && (now.tv_sec < end.tv_sec ||
                                 (now.tv_sec == end.tv_sec && now.tv_nsec < end.tv_nsec));
                 clock_gettime(CLOCK_MONOTONIC, &now)) {
                const int64_t n = std::min<int64_t>(sizeof buf, total - pos);
                FillStream(buf, pos, n);
                const ssize_t put = ::write(master, buf, size_t(n));
                if (put > 0)
                    pos += put;
                else
                    sched_yield();
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
        } else if (!plan_.steps) {
            while (pos < total) {
                const int64_t n = std::min<int64_t>(sizeof buf, total - pos);
                Put(master, buf, pos, n);
                pos += n;
            }
        } else {
            const std::vector<WriteStep>& steps = *plan_.steps;
            for (size_t i = 0; i < steps.size() && pos < total; ++i) {
                const timespec when = After(start, steps[i].at_ns);
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
                const int64_t end = std::min(total, steps[i].end);
                began_ns_[i] = NowNs();
                begun_->store(int64_t(i) + 1, std::memory_order_release);
                Put(master, buf, pos, end - pos);
                pos = end;
            }
        }
        if (plan_.close_after_ms > 0) {
            const timespec pause{0, long(plan_.close_after_ms) * 1000000};
            nanosleep(&pause, nullptr);
        }
        if (plan_.close_after_ms >= 0 || plan_.deadline_ms > 0) ::close(master);
        WriteAll(done, reinterpret_cast<const char*>(&pos), sizeof pos);
        while (::read(go, &c, 1) != 0) {
        }
        ::_exit(0);
    }

    static constexpr size_t kTimesAt = 64;  // the times follow the count
    WriterPlan plan_;
    void* shared_ = nullptr;
    size_t shared_bytes_ = 0;
    std::atomic<int64_t>* begun_ = nullptr;  // steps begun
    int64_t* began_ns_ = nullptr;            // NowNs() as each began
    pid_t pid_ = -1;
    int go_ = -1;
    int done_ = -1;
    double started_ = 0;
    int64_t written_ = 0;
};

// Runs the program's event loop until 'done' holds or 'bound_s' passed.
template <class Done>
void RunLoopUntil(Done done, double bound_s) {
    const double end = Seconds() + bound_s;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done() || Seconds() > end) loop.quit();
    });
    look.start();
    loop.exec();
}

// Opens COM 7 on the pty and forks the writer before, with the window shown
// and painted once (a real X server maps it first).
struct StreamRig {
    PtyApp t;
    StreamWriter writer;
    PaintCount paints;
    explicit StreamRig(const WriterPlan& plan) : writer(t.pty.master, plan) {
        t.app.s.sysmsg = 0;  // the terminal text is the stream alone
        ToggleConnection(t.app);
        t.window.terminal->viewport()->installEventFilter(&paints);
        RunLoopUntil([&] { return paints.paints > 0; }, 5);
        paints.paints = 0;
    }
    bool ok() const { return t.pty.ok() && writer.ok() && t.app.s.open_port == 7; }

    // Lets the writer go and runs the program until 'total' bytes have
    // arrived: the wall and CPU seconds (all the program's threads) it took.
    struct Took {
        double wall = 0, cpu = 0;
    };
    Took Receive(int64_t total, double bound_s) {
        Took took;
        const double cpu0 = CpuSeconds();
        writer.Go();
        const double t0 = Seconds();
        RunLoopUntil([&] { return t.app.s.rx_count >= total; }, bound_s);
        took.wall = Seconds() - t0;
        took.cpu = CpuSeconds() - cpu0;
        writer.WaitWritten();
        return took;
    }
};

}  // namespace velko
