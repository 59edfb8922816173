// SPDX-License-Identifier: GPL-3.0-or-later
// WriteLog's cost on the receive path: received 4096-byte chunks turned into
// display text and handed to WriteLog, once with a log file open (mode All)
// and once with logging off. Prints both rates and the ratio.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "log/log_file.h"
#include "platform/clock.h"
#include "platform/fake_seams.h"
#include "rate_reporter.h"
#include "terminal/display_form.h"

namespace velko {
namespace {

constexpr size_t kChunk = 4096;  // what one receive tick takes at most

// Device output as it usually looks: text lines, now and then an escape byte.
std::vector<uint8_t> SampleChunk() {
    std::vector<uint8_t> bytes;
    uint32_t seed = 12345;
    while (bytes.size() < kChunk) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 16) % 100;
        if (r < 3)
            bytes.push_back(0x1B);
        else if (r < 6) {
            bytes.push_back('\r');
            bytes.push_back('\n');
        } else
            bytes.push_back(uint8_t(32 + (seed >> 8) % 95));
    }
    bytes.resize(kChunk);
    return bytes;
}

void RunChunks(benchmark::State& state, bool log_open) {
    QTemporaryDir dir;
    SystemClock clock;
    FakeTone tone;
    App app;
    app.p.clock = &clock;
    app.p.tone = &tone;
    if (log_open) {
        app.s.logfile = dir.filePath("bench_log.tpx");
        if (!OpenLogFile(app).ok) {
            state.SkipWithError("log file could not be opened");
            return;
        }
        app.s.log_active = true;
    }
    const std::vector<uint8_t> chunk = SampleChunk();
    for (auto _ : state) {
        const QString display = ReceiveText(chunk);
        WriteLog(app, display, LogDirection::received);
        benchmark::DoNotOptimize(display.constData());
    }
    CloseLogFile(app);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChunk));
    if (!app.s.TerminalText.isEmpty()) state.SkipWithError("a log write failed");
}

void BM_ReceivedChunksWithLog(benchmark::State& state) {
    RunChunks(state, true);
}
void BM_ReceivedChunksWithoutLog(benchmark::State& state) {
    RunChunks(state, false);
}
BENCHMARK(BM_ReceivedChunksWithLog);
BENCHMARK(BM_ReceivedChunksWithoutLog);

}  // namespace
}  // namespace velko

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    velko::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.rates["BM_ReceivedChunksWithLog"];
    const double without = reporter.rates["BM_ReceivedChunksWithoutLog"];
    std::printf("\nInput: %zu-byte received chunks (text lines, CR LF, some ESC bytes)\n",
                velko::kChunk);
    std::printf("with log open (mode All): %.1f MB/s\n", with / 1e6);
    std::printf("logging off:              %.1f MB/s\n", without / 1e6);
    if (with > 0) std::printf("ratio off/on: %.2f\n", without / with);
    benchmark::Shutdown();
    return 0;
}
