// SPDX-License-Identifier: GPL-3.0-or-later
// What the txescapes extra and a sequence's wait cost: a typed line turned
// into its bytes with escapes decoded against the plain conversion, and the
// received stream watched for a sequence's awaited text against no sequence.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "rate_reporter.h"
#include "serial/serial_ops.h"
#include "terminal/escapes.h"
#include "terminal/macro_runner.h"

namespace velko {
namespace {

// A command line as users type it, with two escapes: 40 characters.
const QString kLine = QStringLiteral("AT+CWJAP=\"home-net\",\"secret\"[0D][1B]x1");

void BM_LineWithEscapesDecoded(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EscapedLineBytes(kLine).constData());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
void BM_LineAsTyped(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AnsiBytes(kLine).constData());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LineWithEscapesDecoded);
BENCHMARK(BM_LineAsTyped);

// 4096-byte received chunks of text lines (what one poll tick takes at most)
// watched by a wait whose text never comes: the whole stream is searched.
void BM_WaitWatchingReceivedChunks(benchmark::State& state) {
    std::vector<uint8_t> chunk;
    while (chunk.size() < 4096) {
        for (const char c : std::string("T=23.5 C  H=41 %  OK? not yet, waiting on\r\n"))
            chunk.push_back(uint8_t(c));
    }
    chunk.resize(4096);
    Macro m;
    m.name = QStringLiteral("bench");
    MacroStep wait;
    wait.kind = MacroStep::Kind::wait;
    wait.ms = 3600000;
    wait.text = QStringLiteral("WIFI GOT IP");
    wait.awaited = "WIFI GOT IP";
    m.steps.push_back(wait);
    MacroRunner run(m);
    run.Advance(0, true);
    for (auto _ : state) {
        run.Received(chunk);
        benchmark::DoNotOptimize(run.Advance(1, true));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(BM_WaitWatchingReceivedChunks);

}  // namespace
}  // namespace velko

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    velko::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double decoded = reporter.rates["BM_LineWithEscapesDecoded"];
    const double typed = reporter.rates["BM_LineAsTyped"];
    const double wait = reporter.rates["BM_WaitWatchingReceivedChunks"];
    std::printf("\nInput: a %lld-character typed line with two escapes\n",
                (long long)velko::kLine.size());
    if (decoded > 0 && typed > 0) {
        std::printf("escapes decoded: %.0f ns a line\n", 1e9 / decoded);
        std::printf("as typed:        %.0f ns a line\n", 1e9 / typed);
    }
    if (wait > 0)
        std::printf("a wait watching the received stream: %.0f MB/s (%.2f ms of CPU a MB)\n",
                    wait / 1e6, 1e3 * 1e6 / wait);
    benchmark::Shutdown();
    return 0;
}
