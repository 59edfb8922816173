// SPDX-License-Identifier: GPL-3.0-or-later
// Receiving a text stream over a real pseudo-terminal: the program's own port,
// event loop, timers and main window (offscreen, or under a real X server with
// bench/under-x.sh), fed by a child process that writes 60-byte numbered text
// lines to the master.
//
// - flood: the writer writes 50 MB as fast as the pty takes it; figures are the
//   rate until the last byte is in RxText, the program's CPU seconds per MB
//   (all its threads, the writer is another process), the peak RSS, the bytes
//   lost (RxText checked against the stream), the terminal view's paints and the
//   delay of an event posted to the window every 100 ms ("UI ping").
// - paced: 92,160 B/s (921,600 baud) in 10 ms writes for VELKO_STREAM_SECONDS
//   (8 s); CPU s/MB.
// - against the peer: the paced stream and the flood, the program and the
//   command line VELKO_PEER names taken in turns, VELKO_ROUNDS (3) times each,
//   the peer's CPU read from /proc for every process it starts (bench/README.md).
// - plot against the terminal: 1,000 lines/s of 8 series with the plot open
//   and with the terminal view alone, in turns; the CPU of the one over the other.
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
#include "peer_terminal.h"
#include "plot_lines.h"
#include "pty_stream.h"
#include "serial/connection.h"
#include "support/pty_app.h"
#include "terminal/plot_feed.h"
#include "ui/dispatch.h"
#include "ui/plot_view.h"
#include "ui/terminal_view.h"

extern char** environ;

namespace velko {
namespace {

constexpr int64_t kFloodBytes = 833334 * kLine;  // just over 50 MB
constexpr int64_t kBurstBytes = 65536;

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
                        // One still waiting when the measured loop ended waited
                        // for the benchmark, not for the program.
                        if (stop_) return;
                        std::lock_guard lock(mutex_);
                        delays_ms_.push_back((Seconds() - posted) * 1e3);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    ~UiPing() { Stop(); }
    // Called from the main thread once the measured loop has returned.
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

// Bytes of the stream's first 'total' missing from what the program holds:
// rx_count short of 'total', or RxText not the stream's last 8 MiB.
int64_t LostBytes(const App& app, int64_t total) {
    const int64_t kept = std::min<int64_t>(total, kRxTextCap);
    const QByteArray tail = StreamBytes(total - kept, kept);
    if (app.s.RxText != QLatin1StringView(tail))
        return std::max<int64_t>(1, total - app.s.rx_count);
    return total - app.s.rx_count;
}

struct FloodFigures {
    double wall = 0, written_s = 0, cpu = 0, rss = 0, rss_before = 0;
    int64_t lost = 0;
    int paints = 0;
    double ping_median = 0, ping_max = 0;
};

// The program takes the 50 MB flood.
bool VelkoFlood(FloodFigures& f) {
    ResetPeakRss();
    StreamRig rig({.total = kFloodBytes});
    if (!rig.ok()) return false;
    App& app = rig.t.app;
    f.rss_before = PeakRssMb();
    UiPing ping(&rig.t.window);
    const double cpu0 = CpuSeconds();
    rig.writer.Go();
    std::thread waiter([&] { f.written_s = rig.writer.WaitWritten(); });
    const double t0 = Seconds();
    RunLoopUntil([&] { return app.s.rx_count >= kFloodBytes; }, 300);
    f.wall = Seconds() - t0;
    f.cpu = CpuSeconds() - cpu0;
    ping.Stop();
    waiter.join();
    f.rss = PeakRssMb();
    f.lost = LostBytes(app, kFloodBytes);
    f.paints = rig.paints.paints;
    f.ping_median = ping.Percentile(0.5);
    f.ping_max = ping.Percentile(1.0);
    return true;
}

void BM_PtyFlood(benchmark::State& state) {
    for (auto _ : state) {
        FloodFigures f;
        if (!VelkoFlood(f)) return state.SkipWithError("no pty, writer or port");
        const double mb = double(kFloodBytes) / 1e6;
        state.SetIterationTime(f.wall);
        state.counters["MB_per_s"] = mb / f.wall;
        state.counters["writer_MB_per_s"] = mb / f.written_s;
        state.counters["cpu_s_per_MB"] = f.cpu / mb;
        state.counters["peak_RSS_MB"] = f.rss;
        state.counters["RSS_before_MB"] = f.rss_before;
        state.counters["lost_bytes"] = double(f.lost);
        state.counters["paints_per_s"] = f.paints / f.wall;
        state.counters["ui_ping_ms_median"] = f.ping_median;
        state.counters["ui_ping_ms_max"] = f.ping_max;
        std::printf(
            "flood: %.1f MB of 60-byte lines in %.2f s: %.1f MB/s into RxText (writer done after "
            "%.2f s), %.3f CPU s/MB, peak RSS %.0f MB (%.0f MB before the stream), %lld bytes "
            "lost, %.1f paints/s, UI ping "
            "median %.1f ms max %.1f ms\n",
            mb, f.wall, mb / f.wall, f.written_s, f.cpu / mb, f.rss, f.rss_before,
            (long long)f.lost, f.paints / f.wall, f.ping_median, f.ping_max);
    }
    state.SetLabel("50 MB flood over a pty, real window and timers, view painted");
}
BENCHMARK(BM_PtyFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct PacedFigures {
    double wall = 0, cpu = 0;
    int64_t lost = 0;
    int paints = 0;
};

int64_t PacedTotal() {
    return kPacedRate * StreamSeconds();
}

// The program takes the paced stream; without 'view_paints' the terminal
// view's paints are dropped (it still scrolls, and the window still updates).
bool VelkoPaced(PacedFigures& f, bool view_paints = true) {
    const int64_t total = PacedTotal();
    const std::vector<WriteStep> steps = PacedSteps(kPacedRate, total);
    StreamRig rig({.total = total, .steps = &steps});
    if (!rig.ok()) return false;
    rig.paints.swallow = !view_paints;
    const StreamRig::Took took = rig.Receive(total, StreamSeconds() + 30);
    f.wall = took.wall;
    f.cpu = took.cpu;
    f.lost = LostBytes(rig.t.app, total);
    f.paints = rig.paints.paints;
    return true;
}

void BM_PtyPaced(benchmark::State& state) {
    const double mb = double(PacedTotal()) / 1e6;
    for (auto _ : state) {
        PacedFigures f;
        if (!VelkoPaced(f)) return state.SkipWithError("no pty, writer or port");
        state.SetIterationTime(f.wall);
        state.counters["cpu_s_per_MB"] = f.cpu / mb;
        state.counters["cpu_percent_of_a_core"] = f.cpu / f.wall * 100;
        state.counters["lost_bytes"] = double(f.lost);
        state.counters["paints_per_s"] = f.paints / f.wall;
        std::printf(
            "paced: %lld B/s in %d ms writes for %.2f s: %.3f CPU s/MB (%.1f %% of a core), "
            "%lld bytes lost, %.1f paints/s\n",
            (long long)kPacedRate, kPacedWriteMs, f.wall, f.cpu / mb, f.cpu / f.wall * 100,
            (long long)f.lost, f.paints / f.wall);
    }
    state.SetLabel("92160 B/s in 10 ms writes over a pty, real window and timers");
}
BENCHMARK(BM_PtyPaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct PeerFigures {
    double written_s = 0, wall = 0, cpu = 0;
    std::string breakdown;  // by process, CPU s/MB
    int64_t drawn = 0;      // bytes the peer wrote to its terminal
    std::string error;
};

// The peer takes the stream of 'plan' on a pty of its own; its processes'
// CPU from just before the first write until it has drawn the last.
PeerFigures PeerStream(const std::string& command, const WriterPlan& plan) {
    PeerFigures f;
    PtyPair pty;
    if (!pty.ok()) {
        f.error = "no pty";
        return f;
    }
    termios raw{};
    tcgetattr(pty.master, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.master, TCSANOW, &raw);
    StreamWriter writer(pty.master, plan);
    const std::string port = pty.slave_path.toStdString();
    PeerTerminal peer(command, port);
    if (!writer.ok() || !peer.WaitOpened(port, 10)) {
        f.error = "the peer did not open " + port + ": " + peer.command();
        return f;
    }
    peer.WaitDrawn(300, 5);  // its first screen
    const PeerTerminal::Cpu cpu0 = peer.CpuNow();
    const int64_t drawn0 = peer.drawn();
    const double t0 = Seconds();
    writer.Go();
    f.written_s = writer.WaitWritten();
    peer.WaitDrawn(200, 30);
    const PeerTerminal::Cpu cpu1 = peer.CpuNow();
    f.wall = Seconds() - t0 - 0.2;  // less the quiet that told it was done
    f.cpu = cpu1.Total() - cpu0.Total();
    f.breakdown = PeerTerminal::Breakdown(cpu0, cpu1, double(plan.total) / 1e6);
    f.drawn = peer.drawn() - drawn0;
    return f;
}

// A figure of several runs: its median and its spread.
std::string Spread(const std::vector<double>& v, const char* format) {
    char buf[160];
    const double lo = *std::min_element(v.begin(), v.end());
    const double hi = *std::max_element(v.begin(), v.end());
    std::string f = std::string(format) + " (" + format + " - " + format + ")";
    std::snprintf(buf, sizeof buf, f.c_str(), Median(v), lo, hi);
    return buf;
}

// The paced stream with the terminal view's paints and without, in turns: how
// much of the CPU is the drawing of the text, and what the rest of the frame
// (the step, the scroll, the window update and its flush) costs alone.
void BM_PacedWithoutViewPaint(benchmark::State& state) {
    const double mb = double(PacedTotal()) / 1e6;
    std::vector<double> with, without;
    for (auto _ : state) {
        for (int round = 0; round < Rounds(); ++round) {
            PacedFigures a, b;
            if (!VelkoPaced(a) || !VelkoPaced(b, false))
                return state.SkipWithError("no pty, writer or port");
            with.push_back(a.cpu / mb);
            without.push_back(b.cpu / mb);
            std::printf(
                "paced round %d: %.3f CPU s/MB painted (%.1f paints/s), %.3f with the view's "
                "paints dropped (%.1f/s)\n",
                round + 1, with.back(), a.paints / a.wall, without.back(), b.paints / b.wall);
        }
    }
    state.counters["cpu_s_per_MB"] = Median(with);
    state.counters["without_view_paint_cpu_s_per_MB"] = Median(without);
    std::printf(
        "paced, %d rounds: %s CPU s/MB painted, %s with the view's paints dropped (median (min - "
        "max))\n",
        Rounds(), Spread(with, "%.3f").c_str(), Spread(without, "%.3f").c_str());
    state.SetLabel("92160 B/s, the view painted and not, in turns");
}
BENCHMARK(BM_PacedWithoutViewPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU seconds of the X server bench/under-x.sh started (VELKO_XSERVER_PID), or
// -1 without one: a peer that draws through the server has it do the pixels
// the program draws itself.
double XServerCpu() {
    const int pid = EnvInt("VELKO_XSERVER_PID", 0);
    return pid > 0 ? ProcessCpuSeconds(pid) : -1;
}

// The paced stream taken by the program and by the peer VELKO_PEER names,
// alternately (program, peer, program, peer, ...), VELKO_ROUNDS times each.
void BM_PacedAgainstPeer(benchmark::State& state) {
    const std::string command = PeerCommand();
    if (command.empty()) return state.SkipWithError("VELKO_PEER names no peer (bench/README.md)");
    const int64_t total = PacedTotal();
    const double mb = double(total) / 1e6;
    const std::vector<WriteStep> steps = PacedSteps(kPacedRate, total);
    std::vector<double> velko, peer, ratio, velko_x, peer_x;
    const std::string load_before = LoadAverage();
    for (auto _ : state) {
        for (int round = 0; round < Rounds(); ++round) {
            PacedFigures v;
            const double x0 = XServerCpu();
            if (!VelkoPaced(v)) return state.SkipWithError("no pty, writer or port");
            const double x1 = XServerCpu();
            const PeerFigures p = PeerStream(command, {.total = total, .steps = &steps});
            if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
            const double x2 = XServerCpu();
            velko.push_back(v.cpu / mb);
            peer.push_back(p.cpu / mb);
            ratio.push_back(velko.back() / peer.back());
            std::string x_line;
            if (x0 >= 0 && x1 >= 0 && x2 >= 0) {
                velko_x.push_back((x1 - x0) / mb);
                peer_x.push_back((x2 - x1) / mb);
                char buf[120];
                std::snprintf(buf, sizeof buf, "; X server %.3f in Velko's run, %.3f in the peer's",
                              velko_x.back(), peer_x.back());
                x_line = buf;
            }
            std::printf(
                "paced round %d: Velko %.3f CPU s/MB (%lld bytes lost); peer %.3f CPU s/MB "
                "(%s), %.1f MB drawn to its terminal%s\n",
                round + 1, velko.back(), (long long)v.lost, peer.back(), p.breakdown.c_str(),
                double(p.drawn) / 1e6, x_line.c_str());
        }
    }
    state.counters["velko_cpu_s_per_MB"] = Median(velko);
    state.counters["peer_cpu_s_per_MB"] = Median(peer);
    state.counters["ratio"] = Median(ratio);
    if (!velko_x.empty()) {
        state.counters["velko_x_server_cpu_s_per_MB"] = Median(velko_x);
        state.counters["peer_x_server_cpu_s_per_MB"] = Median(peer_x);
        std::printf("X server CPU s/MB: in Velko's runs %s, in the peer's %s\n",
                    Spread(velko_x, "%.3f").c_str(), Spread(peer_x, "%.3f").c_str());
    }
    std::printf(
        "paced against the peer, %lld B/s in %d ms writes for %d s, %d rounds: Velko %s CPU "
        "s/MB, peer %s, Velko/peer %s (median (min - max)); load average %s before, %s after; "
        "peer: %s\n",
        (long long)kPacedRate, kPacedWriteMs, StreamSeconds(), Rounds(),
        Spread(velko, "%.3f").c_str(), Spread(peer, "%.3f").c_str(), Spread(ratio, "%.2f").c_str(),
        load_before.c_str(), LoadAverage().c_str(), command.c_str());
    state.SetLabel("92160 B/s, Velko and the peer alternately");
}
BENCHMARK(BM_PacedAgainstPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 50 MB flood taken by the program and by the peer alternately: how fast
// each takes it (the peer holds the writer back as the program would).
void BM_FloodAgainstPeer(benchmark::State& state) {
    const std::string command = PeerCommand();
    if (command.empty()) return state.SkipWithError("VELKO_PEER names no peer (bench/README.md)");
    const double mb = double(kFloodBytes) / 1e6;
    std::vector<double> velko, peer, ratio, velko_cpu, peer_cpu;
    int64_t lost = 0;
    const std::string load_before = LoadAverage();
    for (auto _ : state) {
        for (int round = 0; round < Rounds(); ++round) {
            FloodFigures v;
            if (!VelkoFlood(v)) return state.SkipWithError("no pty, writer or port");
            const PeerFigures p = PeerStream(command, {.total = kFloodBytes});
            if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
            velko.push_back(mb / v.wall);
            peer.push_back(mb / p.wall);
            ratio.push_back(velko.back() / peer.back());
            velko_cpu.push_back(v.cpu / mb);
            peer_cpu.push_back(p.cpu / mb);
            lost += v.lost;
            std::printf(
                "flood round %d: Velko %.1f MB/s, %.3f CPU s/MB, %lld bytes lost, UI ping max "
                "%.1f ms; peer %.1f MB/s (writer done after %.2f s, drawn after %.2f s), %.3f "
                "CPU s/MB (%s)\n",
                round + 1, velko.back(), velko_cpu.back(), (long long)v.lost, v.ping_max,
                peer.back(), p.written_s, p.wall, peer_cpu.back(), p.breakdown.c_str());
        }
    }
    state.counters["velko_MB_per_s"] = Median(velko);
    state.counters["peer_MB_per_s"] = Median(peer);
    state.counters["ratio"] = Median(ratio);
    state.counters["velko_lost_bytes"] = double(lost);
    std::printf(
        "flood against the peer, 50 MB of 60-byte lines, %d rounds: Velko %s MB/s, peer %s MB/s, "
        "Velko/peer %s (median (min - max)), %lld bytes lost by Velko in all; CPU s/MB Velko %s, "
        "peer %s; load average %s before, %s after; peer: %s\n",
        Rounds(), Spread(velko, "%.1f").c_str(), Spread(peer, "%.1f").c_str(),
        Spread(ratio, "%.2f").c_str(), (long long)lost, Spread(velko_cpu, "%.3f").c_str(),
        Spread(peer_cpu, "%.3f").c_str(), load_before.c_str(), LoadAverage().c_str(),
        command.c_str());
    state.SetLabel("50 MB flood, Velko and the peer alternately");
}
BENCHMARK(BM_FloodAgainstPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 lines a second of 8 series, as a sketch's println sends them, in
// 10 ms writes of 10 lines for StreamSeconds().
struct PlotStream {
    QByteArray data;
    std::vector<WriteStep> steps;
    PlotStream() {
        PlotLines lines("\r\n");
        const int writes = StreamSeconds() * 1000 / kPacedWriteMs;
        for (int k = 1; k <= writes; ++k) {
            data += QByteArray::fromStdString(lines.Next(10));
            steps.push_back({int64_t(k) * kPacedWriteMs * 1000000, data.size()});
        }
    }
};

struct PlotFigures {
    double wall = 0, cpu = 0;
    int terminal_paints = 0, plot_paints = 0;
    int64_t received = 0;
};

// The program takes the plot stream with the plot open (Ctrl+P) or not.
bool PlotStreamLeg(const PlotStream& stream, bool plot_open, PlotFigures& f) {
    const int64_t total = stream.data.size();
    StreamRig rig({.total = total, .steps = &stream.steps, .data = &stream.data});
    if (!rig.ok()) return false;
    App& app = rig.t.app;
    PaintCount plot_paints;
    if (plot_open) {
        TogglePlot(app);
        rig.t.window.plot->installEventFilter(&plot_paints);
        RunLoopUntil([&] { return plot_paints.paints > 0; }, 5);
        if (!app.plot || plot_paints.paints == 0) return false;
    }
    rig.paints.paints = 0;
    plot_paints.paints = 0;
    const StreamRig::Took took = rig.Receive(total, StreamSeconds() + 30);
    f.wall = took.wall;
    f.cpu = took.cpu;
    f.terminal_paints = rig.paints.paints;
    f.plot_paints = plot_paints.paints;
    f.received = app.s.rx_count;
    return true;
}

// The same stream with the plot open and with the terminal view alone,
// alternately, VELKO_ROUNDS times each: the CPU of the one over the other.
void BM_PlotAgainstTerminal(benchmark::State& state) {
    const PlotStream stream;
    const double mb = double(stream.data.size()) / 1e6;
    std::vector<double> terminal, plot, ratio;
    const std::string load_before = LoadAverage();
    for (auto _ : state) {
        for (int round = 0; round < Rounds(); ++round) {
            PlotFigures t, p;
            if (!PlotStreamLeg(stream, false, t) || !PlotStreamLeg(stream, true, p))
                return state.SkipWithError("no pty, writer, port or plot");
            terminal.push_back(t.cpu / t.wall * 100);
            plot.push_back(p.cpu / p.wall * 100);
            ratio.push_back(p.cpu / t.cpu);
            std::printf(
                "plot round %d: terminal view %.3f CPU s (%.1f %% of a core, %.1f paints/s), "
                "plot open %.3f CPU s (%.1f %%, %.1f plot paints/s, %.1f terminal paints/s), "
                "ratio %.2f; received %lld and %lld of %lld bytes\n",
                round + 1, t.cpu, terminal.back(), t.terminal_paints / t.wall, p.cpu, plot.back(),
                p.plot_paints / p.wall, p.terminal_paints / p.wall, ratio.back(),
                (long long)t.received, (long long)p.received, (long long)stream.data.size());
        }
    }
    state.counters["terminal_cpu_percent"] = Median(terminal);
    state.counters["plot_cpu_percent"] = Median(plot);
    state.counters["ratio"] = Median(ratio);
    std::printf(
        "plot against the terminal view, 1,000 lines/s of 8 series (%.3f MB, %.0f B/s) in 10 ms "
        "writes for %d s, %d rounds: terminal view %s %% of a core, plot open %s %%, plot/"
        "terminal %s (median (min - max)); load average %s before, %s after\n",
        mb, mb * 1e6 / StreamSeconds(), StreamSeconds(), Rounds(), Spread(terminal, "%.1f").c_str(),
        Spread(plot, "%.1f").c_str(), Spread(ratio, "%.2f").c_str(), load_before.c_str(),
        LoadAverage().c_str());
    state.SetLabel("8 series at 1,000 lines/s, plot open and closed alternately");
}
BENCHMARK(BM_PlotAgainstTerminal)->Iterations(1)->Unit(benchmark::kMillisecond);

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
