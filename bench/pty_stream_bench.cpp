// SPDX-License-Identifier: GPL-3.0-or-later
// Receiving a text stream over a real pseudo-terminal: the program's own port,
// event loop, timers and main window (offscreen), fed by a child process that
// writes 60-byte numbered text lines to the master.
//
// - flood: the writer writes 50 MB as fast as the pty takes it; figures are the
//   rate until the last byte is in RxText, the program's CPU seconds per MB
//   (all its threads, the writer is another process), the peak RSS, the bytes
//   lost (RxText checked against the stream), the terminal view's paints and the
//   delay of an event posted to the window every 100 ms ("UI ping").
// - paced: 92,160 B/s (921,600 baud) in 10 ms writes for 8 s; CPU s/MB.
// - cat: the same flood read by `cat` of the slave to /dev/null: the pty's own
//   ceiling on this machine, and what a reader that draws nothing costs.
// - burst: 64 KiB and the far side hangs up while the window is busy; bytes
//   that reached RxText before the lost-port notice, of those the pty took.
//   What the kernel still holds at a hang-up it throws away, so a hang-up at
//   once after the last write races the kernel's own hand-over to the reader.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "serial/connection.h"
#include "support/pty_app.h"
#include "ui/dispatch.h"
#include "ui/terminal_view.h"

extern char** environ;

namespace velko {
namespace {

constexpr int64_t kLine = 60;
constexpr int64_t kFloodBytes = 833334 * kLine;  // just over 50 MB
constexpr int64_t kPacedRate = 92160;            // 921,600 baud, 10 bits a byte
constexpr int kPacedWriteMs = 10;
constexpr int kPacedSeconds = 8;
constexpr int64_t kBurstBytes = 65536;

// Byte 'pos' on of the stream, 'n' of them: line i is its number in ten
// digits, a fixed text, CR LF. Safe in a forked child: no allocation.
void FillStream(char* out, int64_t pos, int64_t n) {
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

QByteArray StreamBytes(int64_t pos, int64_t n) {
    QByteArray out(n, Qt::Uninitialized);
    FillStream(out.data(), pos, n);
    return out;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Peak resident set of this process since the last ResetPeakRss, in MB.
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

bool WriteAll(int fd, const char* p, int64_t n) {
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

// How the far side writes.
struct WriterPlan {
    int64_t total = 0;
    int64_t rate = 0;         // bytes/s in kPacedWriteMs steps; 0: as fast as the pty takes them
    int close_after_ms = -1;  // >= 0: the master is closed this long after the last write
    int deadline_ms = 0;      // > 0: a device that does not wait: it sends what the pty takes
                              // until then and hangs up then
};

timespec After(const timespec& start, int64_t ns) {
    return {start.tv_sec + time_t((start.tv_nsec + ns) / 1000000000),
            long((start.tv_nsec + ns) % 1000000000)};
}

// The far side: a child process that writes the stream to the master once
// told to go, reports when its last write returned, then waits to be ended.
// Forked before the port opens, so it holds none of the program's descriptors
// but the master.
class StreamWriter {
public:
    StreamWriter(int master, const WriterPlan& plan) : plan_(plan) {
        int go[2], done[2];
        if (::pipe(go) != 0 || ::pipe(done) != 0) return;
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
    ~StreamWriter() { End(); }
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
    void End() {
        if (pid_ <= 0) return;
        ::close(go_);
        ::close(done_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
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
        } else if (plan_.rate == 0) {
            while (pos < total) {
                const int64_t n = std::min<int64_t>(sizeof buf, total - pos);
                FillStream(buf, pos, n);
                if (!WriteAll(master, buf, n)) ::_exit(2);
                pos += n;
            }
        } else {
            for (int64_t k = 1; pos < total; ++k) {
                const timespec when = After(start, k * kPacedWriteMs * 1000000);
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
                const int64_t due = std::min(total, plan_.rate * k * kPacedWriteMs / 1000);
                FillStream(buf, pos, due - pos);
                if (!WriteAll(master, buf, due - pos)) ::_exit(2);
                pos = due;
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

    WriterPlan plan_;
    pid_t pid_ = -1;
    int go_ = -1;
    int done_ = -1;
    double started_ = 0;
    int64_t written_ = 0;
};

// Posts an event to the main thread every 100 ms from a thread of its own and
// notes how long each waited until the event loop ran it.
class UiPing {
public:
    explicit UiPing(QObject* target) : target_(target) {
        thread_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const double posted = Seconds();
                QMetaObject::invokeMethod(
                    target_,
                    [this, posted] {
                        std::lock_guard lock(mutex_);
                        delays_ms_.push_back((Seconds() - posted) * 1e3);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    ~UiPing() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        QApplication::processEvents();  // run what is still posted
    }
    double Percentile(double p) {
        std::lock_guard lock(mutex_);
        if (delays_ms_.empty()) return 0;
        std::vector<double> d = delays_ms_;
        std::sort(d.begin(), d.end());
        return d[size_t(p * double(d.size() - 1))];
    }

private:
    QObject* target_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<double> delays_ms_;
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

// Bytes of the stream's first 'total' missing from what the program holds:
// rx_count short of 'total', or RxText not the stream's last 8 MiB.
int64_t LostBytes(const App& app, int64_t total) {
    const int64_t kept = std::min<int64_t>(total, kRxTextCap);
    const QByteArray tail = StreamBytes(total - kept, kept);
    if (app.s.RxText != QLatin1StringView(tail))
        return std::max<int64_t>(1, total - app.s.rx_count);
    return total - app.s.rx_count;
}

// Opens COM 7 on the pty and forks the writer before, with the window shown.
struct StreamRig {
    PtyApp t;
    StreamWriter writer;
    PaintCount paints;
    explicit StreamRig(const WriterPlan& plan) : writer(t.pty.master, plan) {
        t.app.s.sysmsg = false;  // the terminal text is the stream alone
        ToggleConnection(t.app);
        t.window.terminal->viewport()->installEventFilter(&paints);
        QApplication::processEvents();
    }
    bool ok() const { return t.pty.ok() && writer.ok() && t.app.s.open_port == 7; }
};

void BM_PtyFlood(benchmark::State& state) {
    for (auto _ : state) {
        ResetPeakRss();
        StreamRig rig({.total = kFloodBytes});
        if (!rig.ok()) return state.SkipWithError("no pty, writer or port");
        App& app = rig.t.app;
        const double rss_before = PeakRssMb();
        UiPing ping(&rig.t.window);
        const double cpu0 = CpuSeconds();
        rig.writer.Go();
        double written_s = 0;
        std::thread waiter([&] { written_s = rig.writer.WaitWritten(); });
        const double t0 = Seconds();
        RunLoopUntil([&] { return app.s.rx_count >= kFloodBytes; }, 300);
        const double wall = Seconds() - t0;
        const double cpu = CpuSeconds() - cpu0;
        ping.Stop();
        waiter.join();
        const double rss = PeakRssMb();
        const double mb = double(kFloodBytes) / 1e6;
        const int64_t lost = LostBytes(app, kFloodBytes);
        state.SetIterationTime(wall);
        state.counters["MB_per_s"] = mb / wall;
        state.counters["writer_MB_per_s"] = mb / written_s;
        state.counters["cpu_s_per_MB"] = cpu / mb;
        state.counters["peak_RSS_MB"] = rss;
        state.counters["RSS_before_MB"] = rss_before;
        state.counters["lost_bytes"] = double(lost);
        state.counters["paints_per_s"] = rig.paints.paints / wall;
        state.counters["ui_ping_ms_median"] = ping.Percentile(0.5);
        state.counters["ui_ping_ms_max"] = ping.Percentile(1.0);
        std::printf(
            "flood: %.1f MB of 60-byte lines in %.2f s: %.1f MB/s into RxText (writer done after "
            "%.2f s), %.3f CPU s/MB, peak RSS %.0f MB (%.0f MB before the stream), %lld bytes "
            "lost, %.1f paints/s, UI ping "
            "median %.1f ms max %.1f ms\n",
            mb, wall, mb / wall, written_s, cpu / mb, rss, rss_before, (long long)lost,
            rig.paints.paints / wall, ping.Percentile(0.5), ping.Percentile(1.0));
    }
    state.SetLabel("50 MB flood over a pty, real window and timers, view painted");
}
BENCHMARK(BM_PtyFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PtyPaced(benchmark::State& state) {
    const int64_t total = kPacedRate * kPacedSeconds;
    for (auto _ : state) {
        StreamRig rig({.total = total, .rate = kPacedRate});
        if (!rig.ok()) return state.SkipWithError("no pty, writer or port");
        App& app = rig.t.app;
        const double cpu0 = CpuSeconds();
        rig.writer.Go();
        const double t0 = Seconds();
        RunLoopUntil([&] { return app.s.rx_count >= total; }, kPacedSeconds + 30);
        const double wall = Seconds() - t0;
        const double cpu = CpuSeconds() - cpu0;
        rig.writer.WaitWritten();
        const double mb = double(total) / 1e6;
        const int64_t lost = LostBytes(app, total);
        state.SetIterationTime(wall);
        state.counters["cpu_s_per_MB"] = cpu / mb;
        state.counters["cpu_percent_of_a_core"] = cpu / wall * 100;
        state.counters["lost_bytes"] = double(lost);
        state.counters["paints_per_s"] = rig.paints.paints / wall;
        std::printf(
            "paced: %lld B/s in %d ms writes for %.2f s: %.3f CPU s/MB (%.1f %% of a core), "
            "%lld bytes lost, %.1f paints/s\n",
            (long long)kPacedRate, kPacedWriteMs, wall, cpu / mb, cpu / wall * 100, (long long)lost,
            rig.paints.paints / wall);
    }
    state.SetLabel("92160 B/s in 10 ms writes over a pty, real window and timers");
}
BENCHMARK(BM_PtyPaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// `cat` reading the slave (raw) into 'out_path'; its pid, or -1.
pid_t SpawnCatOfSlave(const PtyPair& pty, const char* out_path) {
    const std::string slave = pty.slave_path.toStdString();
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_adddup2(&io, fd, 0);
    posix_spawn_file_actions_addopen(&io, 1, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);  // its EIO at the end
    char cat[] = "cat";
    char* argv[] = {cat, nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, "cat", &io, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&io);
    ::close(fd);
    return spawned ? pid : -1;
}

// `cat` of the slave to /dev/null, the writer as in the flood.
void BM_PtyCeilingCat(benchmark::State& state) {
    for (auto _ : state) {
        PtyPair pty;
        if (!pty.ok()) return state.SkipWithError("no pty");
        termios raw{};
        tcgetattr(pty.master, &raw);
        cfmakeraw(&raw);
        tcsetattr(pty.master, TCSANOW, &raw);
        StreamWriter writer(pty.master, {.total = kFloodBytes, .close_after_ms = 0});
        const pid_t pid = SpawnCatOfSlave(pty, "/dev/null");
        if (pid < 0) return state.SkipWithError("cat did not start");
        writer.Go();
        const double wall = writer.WaitWritten();
        pty.CloseMaster();  // with the writer's copy gone too, cat reads the hang-up and ends
        writer.End();
        rusage cat_use{};
        wait4(pid, nullptr, 0, &cat_use);
        const double cat_cpu = double(cat_use.ru_utime.tv_sec + cat_use.ru_stime.tv_sec) +
                               double(cat_use.ru_utime.tv_usec + cat_use.ru_stime.tv_usec) / 1e6;
        const double mb = double(kFloodBytes) / 1e6;
        state.SetIterationTime(wall);
        state.counters["MB_per_s"] = mb / wall;
        state.counters["cat_cpu_s_per_MB"] = cat_cpu / mb;
        std::printf("cat of the slave: %.1f MB in %.2f s: %.1f MB/s, %.3f CPU s/MB\n", mb, wall,
                    mb / wall, cat_cpu / mb);
    }
    state.SetLabel("the pty's own ceiling: cat of the slave to /dev/null");
}
BENCHMARK(BM_PtyCeilingCat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 64 KiB from a device that hangs up while the window is busy for 200 ms (a
// paint, a dialog, an upload's exchange): what reached RxText before the port
// was reported lost, of what the pty took from the device. Three ways to hang
// up: at once after the last write (racing the kernel's own hand-over to the
// reader), 1 ms after it, and at 100 ms with the window still busy (a device
// that does not wait: it sends what the pty takes until then). Repeated.
void BM_PtyBurstThenHangUp(benchmark::State& state) {
    constexpr int kRuns = 20;
    constexpr const char* kWhen[] = {"at once", "1 ms after the last write",
                                     "at 100 ms, the window still busy"};
    const int way = int(state.range(0));
    WriterPlan plan{.total = kBurstBytes};
    if (way == 0) plan.close_after_ms = 0;
    if (way == 1) plan.close_after_ms = 1;
    if (way == 2) plan.deadline_ms = 100;
    int64_t sent_sum = 0, arrived_sum = 0, whole = 0;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            StreamRig rig(plan);
            if (!rig.ok()) return state.SkipWithError("no pty, writer or port");
            App& app = rig.t.app;
            rig.t.pty.CloseMaster();  // the writer's copy is the far side now
            rig.writer.Go();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            RunLoopUntil([&] { return app.s.open_port == 0; }, 10);
            rig.writer.WaitWritten();
            const int64_t sent = rig.writer.written();
            const int64_t got = app.s.rx_count;
            sent_sum += sent;
            arrived_sum += got;
            if (got == sent && app.s.RxText == QLatin1StringView(StreamBytes(0, got))) ++whole;
        }
    }
    state.counters["taken_by_pty_mean"] = double(sent_sum) / kRuns;
    state.counters["arrived_mean"] = double(arrived_sum) / kRuns;
    state.counters["runs_whole"] = double(whole);
    std::printf(
        "burst then hang-up %s: the pty took %.0f of %lld bytes on average, %.0f arrived; "
        "%lld of %d runs lost nothing the pty took\n",
        kWhen[way], double(sent_sum) / kRuns, (long long)kBurstBytes, double(arrived_sum) / kRuns,
        (long long)whole, kRuns);
    state.SetLabel(std::string("64 KiB, far side hangs up ") + kWhen[way] + ", window busy 200 ms");
}
BENCHMARK(BM_PtyBurstThenHangUp)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same bursts read by `cat` of the slave into a file: what the kernel
// itself hands on before it drops the rest at the hang-up, so the figure
// above reads against the pty's own limit rather than against the burst.
void BM_PtyBurstThenHangUpCat(benchmark::State& state) {
    constexpr int kRuns = 20;
    constexpr const char* kWhen[] = {"at once", "1 ms after the last write"};
    const int way = int(state.range(0));
    int64_t sent_sum = 0, arrived_sum = 0, whole = 0;
    const std::string out_path = "pty_burst_cat.out";
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            PtyPair pty;
            if (!pty.ok()) return state.SkipWithError("no pty");
            termios raw{};
            tcgetattr(pty.master, &raw);
            cfmakeraw(&raw);
            tcsetattr(pty.master, TCSANOW, &raw);
            StreamWriter writer(pty.master, {.total = kBurstBytes, .close_after_ms = way});
            const pid_t pid = SpawnCatOfSlave(pty, out_path.c_str());
            if (pid < 0) return state.SkipWithError("cat did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // cat is reading
            pty.CloseMaster();  // the writer's copy is the far side now
            writer.Go();
            writer.WaitWritten();
            const int64_t sent = writer.written();
            waitpid(pid, nullptr, 0);
            writer.End();
            std::ifstream got_file(out_path, std::ios::binary | std::ios::ate);
            const int64_t got = got_file ? int64_t(got_file.tellg()) : 0;
            sent_sum += sent;
            arrived_sum += got;
            if (got == sent) ++whole;
        }
    }
    std::remove(out_path.c_str());
    state.counters["taken_by_pty_mean"] = double(sent_sum) / kRuns;
    state.counters["arrived_mean"] = double(arrived_sum) / kRuns;
    state.counters["runs_whole"] = double(whole);
    std::printf(
        "cat, burst then hang-up %s: the pty took %.0f of %lld bytes on average, %.0f arrived; "
        "%lld of %d runs lost nothing the pty took\n",
        kWhen[way], double(sent_sum) / kRuns, (long long)kBurstBytes, double(arrived_sum) / kRuns,
        (long long)whole, kRuns);
    state.SetLabel(std::string("cat of the slave, far side hangs up ") + kWhen[way]);
}
BENCHMARK(BM_PtyBurstThenHangUpCat)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
