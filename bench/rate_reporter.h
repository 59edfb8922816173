// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace velko {

// The console reporter that also keeps each run's rate (items or bytes per
// second), so that a benchmark's main can print figures made from several runs.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            for (const char* name : {"items_per_second", "bytes_per_second"}) {
                const auto it = run.counters.find(name);
                if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace velko
