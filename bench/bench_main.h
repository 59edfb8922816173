#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/fonts.h"

// Benchmarks of widgets run on the offscreen platform, like the tests.
#define VELKO_BENCH_MAIN()                                 \
    int main(int argc, char** argv) {                      \
        qputenv("QT_QPA_PLATFORM", "offscreen");           \
        QApplication app(argc, argv);                      \
        velko::RegisterFontSubstitutions();                \
        benchmark::Initialize(&argc, argv);                \
        benchmark::RunSpecifiedBenchmarks();               \
        benchmark::Shutdown();                             \
        return 0;                                          \
    }
