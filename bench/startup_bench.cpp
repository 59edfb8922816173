// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first paint of the window with a full buffer file (8 MiB of
// display text, many lines or one line without a line end) against no buffer
// file; then the received hex view opened on that text. Goal: under 0.5 s more
// than without a buffer file.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <random>

#include <optional>

#include "bench_main.h"
#include "support/test_app.h"
#include "terminal/buffer_file.h"
#include "terminal/escapes.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"
#include "ui/windowed.h"

namespace velko {
namespace {

const char* const kKinds[] = {"no buffer file", "8 MiB, many lines",
                              "8 MiB, one line, no line end"};

// 8 MiB of display text: 0 none, 1 lines of every length up to 300 with CR LF,
// 2 one line without a line end.
QByteArray BufferFile(int kind) {
    QByteArray file;
    if (kind == 0) return file;
    std::mt19937 rng(7);
    file.reserve(8388608 + 512);
    while (file.size() < 8388608) {
        if (kind == 2) {
            file += char('a' + rng() % 26);
            continue;
        }
        const int len = int(rng() % 301);
        for (int i = 0; i < len; ++i) file += char(0x20 + rng() % 95);
        file += "\r\n";
    }
    return file.left(8388608);
}

void WaitForPaint(QWidget* w) {
    PaintWatch watch;
    w->installEventFilter(&watch);
    while (!watch.painted) QApplication::processEvents();
    w->removeEventFilter(&watch);
}

void BM_StartUpWithBufferFile(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QByteArray file = BufferFile(kind);
    double start_ms = 0, hexview_ms = 0;
    for (auto _ : state) {
        TestApp t;
        if (kind != 0) {
            QFile f("velkobuff.tpx");
            if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
                state.SkipWithError("cannot write the buffer file");
                return;
            }
        }
        std::optional<MainWindow> w;
        QElapsedTimer timer;
        timer.start();
        MainWindow& shown = w.emplace(t.app);
        t.app.show_with(shown, shown);
        StartUp(*w);
        WaitForPaint(w->terminal->viewport());
        start_ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(start_ms / 1e3);

        timer.restart();
        DispatchControlEvent(*w, kHexViewButton);
        WaitForPaint(w->canvas);
        hexview_ms = double(timer.nsecsElapsed()) / 1e6;
        t.app.timers.stop();
        t.app.show_with(t.view, t.view);
    }
    state.SetLabel(kKinds[kind]);
    state.counters["first_paint_ms"] = start_ms;
    state.counters["hexview_open_ms"] = hexview_ms;
    std::printf("%s: start-up to first paint %.1f ms, HEX View opened and painted %.1f ms\n",
                kKinds[kind], start_ms, hexview_ms);
}
BENCHMARK(BM_StartUpWithBufferFile)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The parts of that start-up: reading the file, decoding the traffic text,
// handing the whole text to TerminalView and its first paint.
void BM_StartUpParts(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QByteArray file = BufferFile(kind);
    double load_ms = 0, decode_ms = 0, show_ms = 0, paint_ms = 0;
    for (auto _ : state) {
        TestApp t;
        QFile f("velkobuff.tpx");
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
            state.SkipWithError("cannot write the buffer file");
            return;
        }
        f.close();
        QElapsedTimer timer;
        timer.start();
        LoadBufferFile(t.app);
        load_ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const QString traffic = DecodeHexEscapes(t.app.s.RxText);
        decode_ms = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(traffic.size());
        TerminalView view;
        view.resize(896, 522);
        view.show();
        timer.restart();
        view.ShowText(t.app.s.RxText, 0);
        show_ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        WaitForPaint(view.viewport());
        paint_ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime((load_ms + decode_ms + show_ms + paint_ms) / 1e3);
    }
    state.SetLabel(kKinds[kind]);
    state.counters["load_ms"] = load_ms;
    state.counters["decode_ms"] = decode_ms;
    state.counters["terminal_show_ms"] = show_ms;
    state.counters["terminal_paint_ms"] = paint_ms;
    std::printf(
        "%s: load %.1f ms, escapes decoded %.1f ms, TerminalView::ShowText %.1f ms, "
        "its first paint %.1f ms\n",
        kKinds[kind], load_ms, decode_ms, show_ms, paint_ms);
}
BENCHMARK(BM_StartUpParts)
    ->DenseRange(1, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
