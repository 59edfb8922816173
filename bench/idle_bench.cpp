// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time the window takes while nothing happens, with InputLine empty and
// holding a 1 MiB line (pasted, or recalled from the history). The window runs
// its own timers on the offscreen platform for two seconds of wall time per
// iteration. Goal: idle is idle, a 1 MiB line costs no more than an empty one.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

#include "bench_main.h"
#include "support/started_window.h"

namespace velko {
namespace {

constexpr int kIdleMs = 2000;
const char* const kKinds[] = {"empty InputLine", "1 MiB line in InputLine"};

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void BM_IdleWindow(benchmark::State& state) {
    const int kind = int(state.range(0));
    StartedWindow t;
    if (kind == 1) t.window.input->setText(QString(1048576, QChar('A')));
    t.window.input->setFocus();
    QApplication::processEvents();
    double cpu_ms = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
        const double before = CpuMs();
        loop.exec();
        cpu_ms = CpuMs() - before;
        state.SetIterationTime(cpu_ms / 1e3);
    }
    const double percent = cpu_ms / kIdleMs * 100;
    state.SetLabel(kKinds[kind]);
    state.counters["cpu_percent_of_a_core"] = percent;
    std::printf("%s: %.1f ms CPU in %d ms idle, %.1f %% of a core\n", kKinds[kind], cpu_ms, kIdleMs,
                percent);
}
BENCHMARK(BM_IdleWindow)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
