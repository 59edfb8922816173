// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

#include "platform/fonts.h"

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Counts the paints of the widget it watches, so a paint that did not happen
// is not timed.
class PaintCount : public QObject {
public:
    int paints = 0;
    // Paints are counted and then dropped: what the rest of a window update
    // costs without them.
    bool swallow = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        ++paints;
        return swallow;
    }
};

// Benchmarks of widgets run on the offscreen platform, like the tests, unless
// QT_QPA_PLATFORM names another (xcb under a real X server: bench/under-x.sh).
#define VELKO_BENCH_MAIN()                                                             \
    int main(int argc, char** argv) {                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                   \
        QApplication app(argc, argv);                                                  \
        velko::RegisterFontSubstitutions();                                            \
        std::printf("Qt platform: %s\n", qPrintable(QGuiApplication::platformName())); \
        benchmark::Initialize(&argc, argv);                                            \
        benchmark::RunSpecifiedBenchmarks();                                           \
        benchmark::Shutdown();                                                         \
        return 0;                                                                      \
    }
