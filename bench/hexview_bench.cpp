// SPDX-License-Identifier: GPL-3.0-or-later
// Paint and scroll cost of each hex view with 1 KiB and with 8 MiB of data, on a
// canvas of the default window size. The cost must follow what is visible, so
// the ratio of the two is printed (goal: below 1.5).
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "bench_main.h"
#include "support/started_window.h"
#include "terminal/hex_views.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"

namespace velko {
namespace {

constexpr qsizetype kSmall = 1024;
constexpr qsizetype kLarge = 8388608;
constexpr int kPaints = 200;

const char* const kViewNames[] = {"traffic", "received", "flash"};

QString Data(qsizetype n, int view) {
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        // The received view holds display text; the others hold any byte.
        const int v = view == 1 ? 0x20 + int((i * 7) % 95) : int((i * 37) & 0xFF);
        s[i] = QChar(v);
    }
    return s;
}

// Microseconds per paint (and per scroll-and-paint) of one view holding 'n' bytes.
std::pair<double, double> Measure(int view, qsizetype n) {
    StartedWindow t;
    const QString data = Data(n, view);
    switch (view) {
        case 0:
            t.app.s.TrafficText = data;
            DispatchControlEvent(t.window, kHexAsciiButton);
            break;
        case 1:
            t.app.s.RxText = data;
            DispatchControlEvent(t.window, kHexViewButton);
            break;
        default:
            t.app.s.FlashViewText = data;
            t.app.s.showhex_mode = true;
            ShowHexSurface(t.app);
            break;
    }
    HexPageKey(t.app, HexKey::end);
    HexCanvas* canvas = t.window.canvas;
    PaintCount count;
    canvas->installEventFilter(&count);
    while (count.paints == 0) QApplication::processEvents();  // shown, fonts and glyphs warm
    count.paints = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kPaints; ++i) canvas->repaint();
    const double paint_us = double(timer.nsecsElapsed()) / 1e3 / kPaints;
    timer.restart();
    for (int i = 0; i < kPaints; ++i) {
        CanvasWheel(t.app, i % 2 ? -1 : 1);  // three lines down, then up
        canvas->repaint();
    }
    const double scroll_us = double(timer.nsecsElapsed()) / 1e3 / kPaints;
    canvas->removeEventFilter(&count);
    if (count.paints != 2 * kPaints)
        std::printf("only %d of %d paints happened\n", count.paints, 2 * kPaints);
    return {paint_us, scroll_us};
}

void BM_HexViewPaint(benchmark::State& state) {
    const int view = int(state.range(0));
    std::pair<double, double> small{}, large{};
    for (auto _ : state) {
        small = Measure(view, kSmall);
        large = Measure(view, kLarge);
    }
    state.counters["paint_1KiB_us"] = small.first;
    state.counters["paint_8MiB_us"] = large.first;
    state.counters["paint_ratio"] = large.first / small.first;
    state.counters["scroll_1KiB_us"] = small.second;
    state.counters["scroll_8MiB_us"] = large.second;
    state.counters["scroll_ratio"] = large.second / small.second;
    state.SetLabel(std::string(kViewNames[view]) + " view, 900x620 window");
    std::printf(
        "%s view: paint %.0f us (1 KiB) vs %.0f us (8 MiB), ratio %.2f; "
        "scroll %.0f vs %.0f us, ratio %.2f\n",
        kViewNames[view], small.first, large.first, large.first / small.first, small.second,
        large.second, large.second / small.second);
}
BENCHMARK(BM_HexViewPaint)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
