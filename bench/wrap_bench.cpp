// SPDX-License-Identifier: GPL-3.0-or-later
// What wrapping long lines costs: 4 MiB of lines of 200 characters, wider than
// the view, through PollReceive into the real TerminalView (offscreen),
// painted after every tick, with the wrap key and without. The figure is CPU
// seconds per MB received.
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

// Lines of 'width' characters, numbered, CR LF ended.
std::string Lines(size_t width) {
    std::string data;
    data.reserve(kTotal);
    for (int n = 0; data.size() < kTotal; ++n) {
        std::string line = "line " + std::to_string(n) + " ";
        line.resize(width, '.');
        data += line + "\r\n";
    }
    data.resize(kTotal);
    return data;
}

void BM_LongLines(benchmark::State& state) {
    const size_t width = size_t(state.range(0));
    const bool wrap = state.range(1) == 1;
    const std::string data = Lines(width);
    double cpu = 0;
    for (auto _ : state) {
        StartedWindow t;
        t.app.timers.stop();  // the benchmark drives the ticks
        t.app.s.wrap = wrap;  // as the key leaves it
        t.window.terminal->SetWrap(wrap);
        t.OpenPort();
        const double cpu0 = ClockCpuSeconds();
        FeedByTicks(t, data, kTickFeedBytes, true);
        cpu += ClockCpuSeconds() - cpu0;
        benchmark::DoNotOptimize(t.app.s.rx_count);
    }
    ReportCpuPerMb(state, kTotal, cpu);
    state.SetLabel("4 MiB of " + std::to_string(width) + "-char lines, " +
                   (wrap ? "wrapped" : "not wrapped") + ", painted each tick");
}
BENCHMARK(BM_LongLines)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
