// SPDX-License-Identifier: GPL-3.0-or-later
// Receive path throughput: 8 MiB of mixed text and binary through PollReceive
// into the real TerminalView (offscreen), the view refreshed and repainted after
// every tick, as the 50 ms timer would do it.
#include <QApplication>

#include <random>
#include <string>

#include "bench_main.h"
#include "log/log_file.h"
#include "support/started_window.h"
#include "terminal/receive.h"
#include "tick_feed.h"

namespace velko {
namespace {

constexpr size_t kTotal = 8u << 20;

std::string MixedData() {
    std::string data;
    data.reserve(kTotal);
    std::mt19937 rng(1);
    const std::string line = "T=23.5 C  H=41 %  counter=";
    while (data.size() < kTotal) {
        if (rng() % 4 == 0) {
            for (int i = 0; i < 64; ++i) data += char(rng());  // a burst of binary
        } else {
            data += line + std::to_string(rng() % 100000) + "\r\n";
        }
    }
    data.resize(kTotal);
    return data;
}

void BM_ReceiveIntoTerminalView(benchmark::State& state) {
    const bool paint = state.range(0) == 1;
    const bool log = state.range(1) == 1;
    const std::string data = MixedData();
    double cpu = 0;
    for (auto _ : state) {
        StartedWindow t;
        t.app.timers.stop();  // the benchmark drives the ticks
        t.OpenPort();
        if (log) {  // a log of both directions, as the Log button leaves it
            t.app.s.logfile = t.dir.filePath("bench_log.tpx");
            t.app.s.log_mode = LogMode::all;
            if (!OpenLogFile(t.app).ok) state.SkipWithError("log file did not open");
            t.app.s.log_active = true;
        }
        const double cpu0 = ClockCpuSeconds();
        FeedByTicks(t, data, kTickFeedBytes, paint);
        CloseLogFile(t.app);  // the last write-out belongs to the run
        cpu += ClockCpuSeconds() - cpu0;
        benchmark::DoNotOptimize(t.app.s.rx_count);
    }
    ReportCpuPerMb(state, kTotal, cpu);
    state.SetLabel(std::string("8 MiB mixed text+binary, 64 KiB a tick, view refreshed each tick") +
                   (paint ? ", painted" : ", not painted") + (log ? ", log open" : ", no log"));
}
BENCHMARK(BM_ReceiveIntoTerminalView)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The display-form conversion alone, to show what the view costs on top.
void BM_ReceiveWithoutWindow(benchmark::State& state) {
    const std::string data = MixedData();
    for (auto _ : state) {
        TestApp t;
        t.OpenPort();
        FeedByTicks(t, data, kTickFeedBytes, false);
        benchmark::DoNotOptimize(t.app.s.rx_count);
    }
    state.SetBytesProcessed(int64_t(kTotal) * state.iterations());
    state.SetLabel("8 MiB mixed, no window");
}
BENCHMARK(BM_ReceiveWithoutWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
