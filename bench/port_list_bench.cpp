// SPDX-License-Identifier: GPL-3.0-or-later
// One refresh of the port list, as the status timer makes it every second: on
// the machine's own /dev and /sys, and on a made-up tree with four USB
// adapters (two of them twins without a serial number) of which two are
// remembered, each with stableports off and on. Goal: keeping numbers with
// their adapters costs the idle window no CPU worth noticing.
#include <QFile>

#include <cstdio>
#include <ctime>

#include "app/settings.h"
#include "bench_main.h"
#include "serial/connection.h"
#include "support/fake_device_tree.h"
#include "support/test_app.h"

namespace velko {
namespace {

const char* const kTrees[] = {"this machine's /", "made-up tree, 4 USB adapters"};

double CpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

void BM_RefreshPortList(benchmark::State& state) {
    const int tree_kind = int(state.range(0));
    const bool stable = state.range(1) != 0;
    FakeDeviceTree tree;
    tree.Plug(kBoard, QStringLiteral("ttyUSB0"));
    tree.Plug(kTwinA, QStringLiteral("ttyUSB1"));
    tree.Plug(kTwinB, QStringLiteral("ttyUSB2"));
    tree.Plug(kOther, QStringLiteral("ttyACM0"));
    TestApp t;
    if (tree_kind == 1) t.app.device_root = tree.root();
    // Through the file's words, so the same program measures a build without the key.
    ApplySettingsText(t.app.s, stable ? "stableports = 1\r\n"
                                        "port1 = " +
                                            kTwinB.ByPath().toUtf8() +
                                            "  ; remembered by Velko\r\n"
                                            "port2 = " +
                                            kBoard.ById().toUtf8() + "  ; remembered by Velko\r\n"
                                      : QByteArray());
    int64_t refreshes = 0;
    double cpu_ns = 0;
    for (auto _ : state) {
        const double before = CpuNs();
        RefreshPortList(t.app);
        cpu_ns += CpuNs() - before;
        ++refreshes;
    }
    const double us = cpu_ns / double(refreshes) / 1e3;
    const QString label = QStringLiteral("%1, stableports %2, %3 entries")
                              .arg(QLatin1String(kTrees[tree_kind]))
                              .arg(stable ? 1 : 0)
                              .arg(t.app.port_list.entries.size());
    state.SetLabel(label.toStdString());
    state.counters["cpu_us_per_refresh"] = us;
    std::printf("%s: %.1f us CPU per refresh (%s)\n", qPrintable(label), us,
                qPrintable(t.app.port_list.entries.join(QStringLiteral(", "))));
}
BENCHMARK(BM_RefreshPortList)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
