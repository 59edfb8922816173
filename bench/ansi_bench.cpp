// SPDX-License-Identifier: GPL-3.0-or-later
// What the board's colours cost: a log stream whose every line carries colour
// codes (as logging libraries write them) against the same lines without,
// through PollReceive into the real TerminalView (offscreen), painted after
// every tick. The figure is CPU seconds per MB received.
#include <QApplication>

#include <random>
#include <string>

#include "bench_main.h"
#include "support/started_window.h"
#include "terminal/receive.h"
#include "tick_feed.h"

namespace velko {
namespace {

constexpr size_t kTotal = 4u << 20;

// Log lines of three levels; 'coloured' wraps each in its level's colour and a
// reset, a bold tag on every fourth.
std::string LogStream(bool coloured) {
    std::string data;
    data.reserve(kTotal);
    std::mt19937 rng(1);
    const char* const levels[3][2] = {
        {"I", "\x1b[0;32m"}, {"W", "\x1b[0;33m"}, {"E", "\x1b[0;31m"}};
    for (int n = 0; data.size() < kTotal; ++n) {
        const auto& level = levels[rng() % 3];
        const std::string text = std::string(level[0]) + " (" + std::to_string(n * 17) +
                                 ") wifi: sta connected, rssi=-" + std::to_string(rng() % 90) +
                                 " channel=" + std::to_string(rng() % 13);
        if (!coloured) {
            data += text + "\r\n";
        } else if (n % 4 == 0) {
            data += std::string(level[1]) + "\x1b[1m" + text + "\x1b[0m\r\n";
        } else {
            data += std::string(level[1]) + text + "\x1b[0m\r\n";
        }
    }
    data.resize(kTotal);
    return data;
}

void BM_ColouredStream(benchmark::State& state) {
    const bool coloured = state.range(0) == 1;
    const bool ansi = state.range(1) == 1;
    const std::string data = LogStream(coloured);
    double cpu = 0;
    for (auto _ : state) {
        StartedWindow t;
        t.app.timers.stop();  // the benchmark drives the ticks
        t.app.s.ansi = ansi;
        t.OpenPort();
        const double cpu0 = ClockCpuSeconds();
        FeedByTicks(t, data, kTickFeedBytes, true);
        cpu += ClockCpuSeconds() - cpu0;
        benchmark::DoNotOptimize(t.app.s.rx_count);
    }
    ReportCpuPerMb(state, kTotal, cpu);
    state.SetLabel(std::string("4 MiB of log lines, ") +
                   (coloured ? "every line coloured" : "no colour codes") +
                   (ansi ? ", ansi on" : ", ansi off") + ", painted each tick");
}
BENCHMARK(BM_ColouredStream)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// One whole repaint of the view full of log lines: the paint alone, where the
// colours cost most (each coloured stretch is a glyph run of its own).
void BM_RepaintFullView(benchmark::State& state) {
    const bool coloured = state.range(0) == 1;
    const bool ansi = state.range(1) == 1;
    StartedWindow t;
    t.app.timers.stop();
    t.app.s.ansi = ansi;
    t.OpenPort();
    t.port.feed(LogStream(coloured).substr(0, 64u << 10));
    PollReceive(t.app);
    QApplication::processEvents();
    QWidget* viewport = t.window.terminal->viewport();
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = ClockCpuSeconds();
        viewport->repaint();
        cpu += ClockCpuSeconds() - cpu0;
    }
    state.counters["paint_cpu_us"] = cpu * 1e6 / double(state.iterations());
    state.SetLabel(std::string("a view full of log lines, ") +
                   (coloured ? "every line coloured" : "no colour codes") +
                   (ansi ? ", ansi on" : ", ansi off"));
}
BENCHMARK(BM_RepaintFullView)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
