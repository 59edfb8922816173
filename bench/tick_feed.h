// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstddef>
#include <ctime>
#include <string>

#include "terminal/receive.h"

namespace velko {

// Bytes the benchmarks that feed by ticks hand over each tick: 1.3 MB/s at
// 20 ticks a second.
constexpr size_t kTickFeedBytes = 64u << 10;

// The CPU time of the whole process (every thread), as std::clock counts it.
inline double ClockCpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Hands 'data' to the rig's fake port a tick's worth at a time, each through
// PollReceive and, with 'paint', the paint the tick caused: the poll timer's
// work without its waits.
template <class Rig>
void FeedByTicks(Rig& t, const std::string& data, size_t per_tick, bool paint) {
    for (size_t off = 0; off < data.size(); off += per_tick) {
        t.port.feed(data.substr(off, per_tick));
        PollReceive(t.app);
        if (paint) QApplication::processEvents();
    }
}

// Bytes per second and the counter cpu_s_per_MB of a run that took 'cpu'
// seconds over all its iterations of 'bytes' each.
inline void ReportCpuPerMb(benchmark::State& state, size_t bytes, double cpu) {
    const double mb = double(bytes) * double(state.iterations()) / 1e6;
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["cpu_s_per_MB"] = cpu / mb;
}

}  // namespace velko
