// SPDX-License-Identifier: GPL-3.0-or-later
// The plot at 1,000 lines a second of 8 series, that is 50 lines a 50 ms tick:
// what parsing a tick costs next to the receive path itself, and what a tick
// costs with the plot fed and painted on a 900x500 picture, with 1,000 and
// with 1,000,000 samples of history, in the default view of 500 samples and
// zoomed out to the whole history. The paint must not follow the history
// (goal: below 5 ms a tick, ratio 1M/1K below 1.5). Then the same through the
// program's window: the receive path with the plot closed and open, and a
// tick received and painted with the plot open (goals: parsing below 10 % of
// the receive path, the tick below 5 ms, ratio 1M/1K below 1.5), and what
// opening the plot after a long run costs.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "bench_main.h"
#include "plot/decimate.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "plot_lines.h"
#include "support/started_window.h"
#include "terminal/plot_feed.h"
#include "terminal/receive.h"
#include "ui/plot_view.h"

namespace velko {
namespace {

constexpr int kLinesPerTick = 50;  // 1,000 lines a second, ticks of 50 ms
constexpr int kTicks = 100;        // timed a round
constexpr int kRounds = 5;         // the best round counts: the machine may be busy with other work
const QSize kPicture(900, 500);

using Lines = PlotLines;

void Fill(PlotModel& m, Lines& lines, int64_t n) {
    for (int64_t done = 0; done < n; done += 10000)
        m.Feed(lines.Next(int(std::min<int64_t>(10000, n - done))));
}

// Microseconds a tick costs on average over a round of kTicks ticks, in the
// best of kRounds rounds; 'run' gets the tick's number counted over all rounds.
template <typename Run>
double BestTickUs(Run run) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kTicks; ++i) run(round * kTicks + i);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e3 / kTicks);
    }
    return best;
}

// The program's window at 900x500 pixels for the plot, its port fed a tick's
// lines and the tick run as the 50 ms timer runs it.
struct ReceivingWindow {
    StartedWindow t{[](StartedWindow& w) {
        w.app.s.win_w = kPicture.width() + 4;
        w.app.s.win_h = kPicture.height() + 98;
    }};
    std::vector<std::string> ticks;

    explicit ReceivingWindow(Lines& lines) {
        t.app.timers.stop();  // the benchmark drives the ticks
        t.OpenPort();
        for (int i = 0; i < kRounds * kTicks; ++i) ticks.push_back(lines.Next(kLinesPerTick));
        QApplication::processEvents();
    }
    void Tick(int i, bool paint) {
        t.port.feed(ticks[size_t(i)]);
        PollReceive(t.app);
        if (paint) QApplication::processEvents();
    }
};

// The receive path with the plot closed and open: PollReceive alone (the
// parse is the difference) and with the window painted as the loop paints it.
void BM_PlotOnTheReceivePath(benchmark::State& state) {
    double closed_us = 0, closed_painted_us = 0, open_us = 0, open_painted_us = 0;
    for (auto _ : state) {
        Lines lines;
        ReceivingWindow w(lines);
        closed_us = BestTickUs([&](int i) { w.Tick(i, false); });
        closed_painted_us = BestTickUs([&](int i) { w.Tick(i, true); });
        TogglePlot(w.t.app);
        open_us = BestTickUs([&](int i) { w.Tick(i, false); });
        open_painted_us = BestTickUs([&](int i) { w.Tick(i, true); });
    }
    const double added = open_us - closed_us;
    state.counters["closed_us_per_tick"] = closed_us;
    state.counters["closed_painted_us_per_tick"] = closed_painted_us;
    state.counters["open_us_per_tick"] = open_us;
    state.counters["open_painted_us_per_tick"] = open_painted_us;
    state.counters["parse_share"] = added / closed_painted_us;
    state.SetLabel("50 lines of 8 series a tick through PollReceive");
    std::printf(
        "receive path, 50 lines of 8 series a tick: plot closed %.0f us a tick (%.0f us with the "
        "terminal painted); plot open %.0f us (%.0f us with the plot painted): parsing adds "
        "%.0f us, %.1f %% of the receive path with the terminal painted\n",
        closed_us, closed_painted_us, open_us, open_painted_us, added,
        100 * added / closed_painted_us);
}
BENCHMARK(BM_PlotOnTheReceivePath)->Iterations(1)->Unit(benchmark::kMillisecond);

// A tick through the real receive path with the plot open and painted, with
// 'history' samples held before every round of ticks: what the user's window
// costs a tick, and that it does not follow the history.
double PlottedTickUs(int64_t history, int* paints, int* ticks) {
    Lines lines;
    ReceivingWindow w(lines);
    TogglePlot(w.t.app);
    PlotModel& model = *w.t.app.plot;
    PaintCount count;
    w.t.window.plot->installEventFilter(&count);
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        model.Clear();
        Fill(model, lines, history);
        w.t.window.plot->dataChanged();
        QApplication::processEvents();  // the full picture once, outside the timing
        count.paints = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kTicks; ++i) w.Tick(round * kTicks + i, true);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e3 / kTicks);
    }
    *paints = count.paints;
    *ticks = kTicks;
    return best;
}

void BM_PlotTickInTheWindow(benchmark::State& state) {
    double small = 0, large = 0;
    int paints = 0, ticks = 0;
    for (auto _ : state) {
        small = PlottedTickUs(1000, &paints, &ticks);
        large = PlottedTickUs(1000000, &paints, &ticks);
    }
    state.counters["tick_1K_us"] = small;
    state.counters["tick_1M_us"] = large;
    state.counters["tick_ratio"] = large / small;
    state.SetLabel("8 series, 900x500 plot, 50 lines a tick through PollReceive, painted");
    std::printf(
        "window, plot open, 8 series, 900x500, 50 lines a tick received and painted: %.2f ms a "
        "tick with 1,000 samples of history, %.2f ms with 1,000,000, ratio %.2f (%d paints in "
        "the last round of %d ticks)\n",
        small / 1e3, large / 1e3, large / small, paints, ticks);
}
BENCHMARK(BM_PlotTickInTheWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ctrl+P after a long run (8,388,608 bytes of such lines received since the
// port was opened, the most the plot starts from): parsed and painted before
// the user sees it.
void BM_PlotOpenAfterALongRun(benchmark::State& state) {
    Lines lines;
    ReceivingWindow w(lines);
    std::string received;
    while (received.size() < 8388608) received += lines.Next(10000);
    received.resize(8388608);
    for (size_t at = 0; at < received.size(); at += 4096)  // as the ticks bring it
        w.t.app.rx_since_open.Append(QByteArrayView(received).sliced(
            qsizetype(at), qsizetype(std::min<size_t>(4096, received.size() - at))));
    double best_ms = 1e300;
    int64_t samples = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TogglePlot(w.t.app);
        w.t.window.plot->repaint();
        best_ms = std::min(best_ms, double(timer.nsecsElapsed()) / 1e6);
        samples = w.t.app.plot->store().end();
        TogglePlot(w.t.app);
    }
    state.counters["open_ms"] = best_ms;
    std::printf(
        "Ctrl+P after 8,388,608 bytes received (%lld samples of 8 series): "
        "%.0f ms until the plot is painted\n",
        static_cast<long long>(samples), best_ms);
}
BENCHMARK(BM_PlotOpenAfterALongRun)->Iterations(3)->Unit(benchmark::kMillisecond);

// The parse of a tick's lines next to what the receive path costs for the same
// bytes: PollReceive into the terminal view, painted, as the 50 ms timer runs it.
void BM_PlotParseAgainstReceive(benchmark::State& state) {
    Lines lines;
    std::vector<std::string> ticks;
    for (int i = 0; i < kRounds * kTicks; ++i) ticks.push_back(lines.Next(kLinesPerTick));
    double parse_us = 0, receive_us = 0;
    for (auto _ : state) {
        PlotModel m;
        parse_us = BestTickUs([&](int i) { m.Feed(ticks[size_t(i)]); });
        StartedWindow t;
        t.app.timers.stop();  // the benchmark drives the ticks
        t.OpenPort();
        receive_us = BestTickUs([&](int i) {
            t.port.feed(ticks[size_t(i)]);
            PollReceive(t.app);
            QApplication::processEvents();
        });
    }
    state.counters["parse_us_per_tick"] = parse_us;
    state.counters["parse_ns_per_line"] = parse_us * 1e3 / kLinesPerTick;
    state.counters["receive_us_per_tick"] = receive_us;
    state.counters["parse_share"] = parse_us / receive_us;
    state.SetLabel("50 lines of 8 series a tick (" + std::to_string(ticks[0].size()) + " bytes)");
    std::printf(
        "parse: %.1f us a tick of 50 lines of 8 series (%.0f ns a line); the receive path for "
        "the same bytes %.0f us: parsing adds %.1f %%\n",
        parse_us, parse_us * 1e3 / kLinesPerTick, receive_us, 100 * parse_us / receive_us);
}
BENCHMARK(BM_PlotParseAgainstReceive)->Iterations(1)->Unit(benchmark::kMillisecond);

// The min/max per column alone, of 8 series over the whole history.
void BM_PlotDecimate(benchmark::State& state) {
    const int64_t history = state.range(0);
    PlotModel m;
    Lines lines;
    Fill(m, lines, history);
    std::vector<MinMax> cols;
    for (auto _ : state) {
        for (int s = 0; s < 8; ++s)
            Decimate(m.store(), s, m.store().first(), m.store().end(), 880, cols);
        benchmark::DoNotOptimize(cols.data());
    }
    state.SetLabel(std::to_string(history) + " samples of 8 series into 880 columns");
}
BENCHMARK(BM_PlotDecimate)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

struct TickCost {
    double tick_us = 0;   // feed one tick's lines and paint
    double paint_us = 0;  // the paint alone
};

// A store of 'history' samples, full before the first tick, so every tick
// drops as many old samples as it brings: the history stays at its size.
TickCost Measure(int64_t history, bool whole) {
    PlotModel m(history);
    Lines lines;
    Fill(m, lines, history);
    std::vector<std::string> ticks;
    for (int i = 0; i < kRounds * kTicks; ++i) ticks.push_back(lines.Next(kLinesPerTick));
    QImage img(kPicture, QImage::Format_RGB32);
    PlotPaintJob job;
    job.model = &m;
    job.cursor_x = 450;
    auto paint = [&] {
        if (whole) job.view.span = m.store().end() - m.store().first();
        QPainter p(&img);
        PaintPlot(p, kPicture, job);
    };
    for (int i = 0; i < 10; ++i) paint();  // fonts and glyphs warm
    TickCost cost;
    cost.tick_us = BestTickUs([&](int i) {
        m.Feed(ticks[size_t(i)]);
        paint();
    });
    cost.paint_us = BestTickUs([&](int) { paint(); });
    return cost;
}

void BM_PlotTick(benchmark::State& state) {
    const bool whole = state.range(0) == 1;
    TickCost small, large;
    for (auto _ : state) {
        small = Measure(1000, whole);
        large = Measure(1000000, whole);
    }
    state.counters["tick_1K_us"] = small.tick_us;
    state.counters["tick_1M_us"] = large.tick_us;
    state.counters["tick_ratio"] = large.tick_us / small.tick_us;
    state.counters["paint_1K_us"] = small.paint_us;
    state.counters["paint_1M_us"] = large.paint_us;
    state.counters["paint_ratio"] = large.paint_us / small.paint_us;
    const char* view = whole ? "zoomed out to the whole history" : "default view of 500 samples";
    state.SetLabel(std::string("8 series, 900x500, ") + view);
    std::printf(
        "plot, 8 series, 900x500, %s: a tick (50 lines fed + paint) %.0f us with 1,000 "
        "samples of history, %.0f us with 1,000,000, ratio %.2f; paint alone %.0f vs %.0f us, "
        "ratio %.2f\n",
        view, small.tick_us, large.tick_us, large.tick_us / small.tick_us, small.paint_us,
        large.paint_us, large.paint_us / small.paint_us);
}
BENCHMARK(BM_PlotTick)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
