// SPDX-License-Identifier: GPL-3.0-or-later
// From the wire to the eye: how long a line written to the pseudo-terminal's
// master takes until the terminal view's paint that shows it has ended. The
// program runs with its own port, reader thread, timers and main window; a
// child process writes the numbered 60-byte lines and notes when each write
// began (the monotonic clock, the same in both processes). Each paint of the
// view is run from an event filter so its end can be timed, and what the
// view then holds tells which writes it shows.
//
// - idle: VELKO_IDLE_LINES (200) lines, one a write, each 100 to 300 ms after
//   the one before at random, so they fall at any moment of the program's
//   50 ms tick. Goal: median <= 8 ms, 95th percentile <= 17 ms.
// - paced: 92,160 B/s in 10 ms writes for VELKO_STREAM_SECONDS (8 s); every
//   write from its start to the paint that shows its last byte (95th
//   percentile <= 17 ms), and the paints a second (at most one a 60 Hz frame).
//
// Each also gives the time until the window's update that held the paint had
// flushed the backing store to the screen (the X server under xcb). Run it
// under a real X server with bench/under-x.sh; on its own it runs offscreen.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_main.h"
#include "pty_stream.h"
#include "ui/main_window.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

constexpr int kWarmUpLines = 5;  // the first paints also fill the font caches
constexpr double kFrameMs = 1000.0 / 60;

// The scroll area paints through viewportEvent, which its own filter on the
// viewport calls; a filter installed after it runs first, so it calls the same
// and stops the event there.
struct ScrollAreaAccess : QAbstractScrollArea {
    static auto ViewportEvent() { return &ScrollAreaAccess::viewportEvent; }
};

// Times the end of each paint of the terminal view and of each update of the
// window, and for every write of 'steps' the first of each that showed it.
class PaintClock : public QObject {
public:
    PaintClock(MainWindow& window, const StreamWriter& writer, const std::vector<WriteStep>& steps)
        : window_(window), view_(*window.terminal), writer_(writer), steps_(steps) {
        view_.viewport()->installEventFilter(this);
        window_.installEventFilter(this);
    }
    ~PaintClock() override {
        view_.viewport()->removeEventFilter(this);
        window_.removeEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == view_.viewport() && e->type() == QEvent::Paint) {
            (view_.*ScrollAreaAccess::ViewportEvent())(e);
            Painted(NowNs());
            return true;
        }
        if (obj == &window_ && e->type() == QEvent::UpdateRequest) {
            in_update_ = true;
            obj->event(e);
            in_update_ = false;
            Flushed(NowNs());
            return true;
        }
        return false;
    }

    // Every write has been shown.
    bool allShown() const { return shown_ == steps_.size(); }
    size_t shown() const { return shown_; }
    // Write i to the end of the first paint that showed it, in ms.
    const std::vector<double>& toPaint() const { return to_paint_ms_; }
    // Write i to the end of the window's update that flushed that paint.
    const std::vector<double>& toFlush() const { return to_flush_ms_; }
    const std::vector<int64_t>& paintEnds() const { return paint_ends_; }
    int unreadable() const { return unreadable_; }  // paints whose text was not the stream
    int notAtEnd() const { return not_at_end_; }    // paints that did not show the end
    int outsideUpdate() const { return outside_update_; }

private:
    void Painted(int64_t now) {
        paint_ends_.push_back(now);
        const int64_t end = StreamEnd(view_.shown());
        if (end < 0) {
            ++unreadable_;
            return;
        }
        if (!view_.atEnd()) ++not_at_end_;
        const size_t begun = size_t(writer_.stepsBegun());
        while (shown_ < begun && steps_[shown_].end <= end) {
            to_paint_ms_.push_back(double(now - writer_.stepBeganNs(int64_t(shown_))) / 1e6);
            ++shown_;
        }
        if (!in_update_) {  // a paint of its own: nothing to wait for
            ++outside_update_;
            Flushed(now);
        }
    }
    void Flushed(int64_t now) {
        for (; flushed_ < shown_; ++flushed_)
            to_flush_ms_.push_back(double(now - writer_.stepBeganNs(int64_t(flushed_))) / 1e6);
    }

    MainWindow& window_;
    TerminalView& view_;
    const StreamWriter& writer_;
    const std::vector<WriteStep>& steps_;
    size_t shown_ = 0;
    size_t flushed_ = 0;
    bool in_update_ = false;
    std::vector<double> to_paint_ms_, to_flush_ms_;
    std::vector<int64_t> paint_ends_;
    int unreadable_ = 0, not_at_end_ = 0, outside_update_ = 0;
};

std::vector<double> From(const std::vector<double>& v, size_t first) {
    return first < v.size() ? std::vector<double>(v.begin() + qsizetype(first), v.end())
                            : std::vector<double>();
}

// Paints that ended less than a 60 Hz frame after the one before.
int PaintsWithinAFrame(const std::vector<int64_t>& ends) {
    int n = 0;
    for (size_t i = 1; i < ends.size(); ++i)
        if (double(ends[i] - ends[i - 1]) / 1e6 < kFrameMs) ++n;
    return n;
}

// The shortest time from the end of one paint to the end of the next, in ms.
double ShortestPaintGap(const std::vector<int64_t>& ends) {
    double shortest = 0;
    for (size_t i = 1; i < ends.size(); ++i) {
        const double gap = double(ends[i] - ends[i - 1]) / 1e6;
        if (i == 1 || gap < shortest) shortest = gap;
    }
    return shortest;
}

struct LatencyFigures {
    std::vector<double> paint, flush;
    size_t writes = 0, shown = 0;
    int paints = 0, within_a_frame = 0, unreadable = 0, not_at_end = 0, outside_update = 0;
    double shortest_gap_ms = 0;
    double wall = 0, cpu = 0;
};

// Writes 'steps' to the program's port and times each to its paint; the
// first 'skip' writes are not counted.
bool MeasureLatency(const std::vector<WriteStep>& steps, size_t skip, LatencyFigures& f) {
    const int64_t total = steps.back().end;
    StreamRig rig({.total = total, .steps = &steps});
    if (!rig.ok()) return false;
    PaintClock clock(rig.t.window, rig.writer, steps);
    const double cpu0 = CpuSeconds();
    const double t0 = Seconds();
    rig.writer.Go();
    RunLoopUntil([&] { return clock.allShown(); }, double(steps.back().at_ns) / 1e9 + 10);
    f.wall = Seconds() - t0;
    f.cpu = CpuSeconds() - cpu0;
    rig.writer.WaitWritten();
    f.paint = From(clock.toPaint(), skip);
    f.flush = From(clock.toFlush(), skip);
    f.writes = steps.size() - skip;
    f.shown = clock.shown() > skip ? clock.shown() - skip : 0;
    f.paints = int(clock.paintEnds().size());
    f.within_a_frame = PaintsWithinAFrame(clock.paintEnds());
    f.shortest_gap_ms = ShortestPaintGap(clock.paintEnds());
    f.unreadable = clock.unreadable();
    f.not_at_end = clock.notAtEnd();
    f.outside_update = clock.outsideUpdate();
    return true;
}

void Report(benchmark::State& state, const LatencyFigures& f) {
    state.counters["latency_ms_median"] = Median(f.paint);
    state.counters["latency_ms_p95"] = Percentile(f.paint, 0.95);
    state.counters["latency_ms_max"] = Percentile(f.paint, 1.0);
    state.counters["flushed_ms_median"] = Median(f.flush);
    state.counters["flushed_ms_p95"] = Percentile(f.flush, 0.95);
    state.counters["paints_per_s"] = f.paints / f.wall;
    state.counters["writes_not_shown"] = double(f.writes - f.shown);
}

void BM_IdleLatency(benchmark::State& state) {
    const int lines = std::max(1, EnvInt("VELKO_IDLE_LINES", 200));
    const std::vector<WriteStep> steps = SpacedLines(kWarmUpLines + lines, 100, 300, 22);
    for (auto _ : state) {
        LatencyFigures f;
        if (!MeasureLatency(steps, kWarmUpLines, f))
            return state.SkipWithError("no pty, writer or port");
        Report(state, f);
        std::printf(
            "idle latency (%s): %d lines of 60 bytes, each 100-300 ms after the one before at "
            "random: write -> end of the terminal view's paint median %.1f ms, p95 %.1f ms, max "
            "%.1f ms; -> window update flushed median %.1f ms, p95 %.1f ms; %zu of %zu lines "
            "shown, %d paints (%d outside a window update, %d not at the end, %d unreadable)\n",
            qPrintable(QGuiApplication::platformName()), lines, Median(f.paint),
            Percentile(f.paint, 0.95), Percentile(f.paint, 1.0), Median(f.flush),
            Percentile(f.flush, 0.95), f.shown, f.writes, f.paints, f.outside_update, f.not_at_end,
            f.unreadable);
    }
    state.SetLabel("a 60-byte line at random moments to its paint");
}
BENCHMARK(BM_IdleLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PacedLatency(benchmark::State& state) {
    const int64_t total = kPacedRate * StreamSeconds();
    const std::vector<WriteStep> steps = PacedSteps(kPacedRate, total);
    const size_t skip = 10;  // the first 100 ms
    for (auto _ : state) {
        LatencyFigures f;
        if (!MeasureLatency(steps, skip, f)) return state.SkipWithError("no pty, writer or port");
        Report(state, f);
        state.counters["paints_within_a_frame"] = f.within_a_frame;
        state.counters["shortest_paint_gap_ms"] = f.shortest_gap_ms;
        state.counters["cpu_s_per_MB"] = f.cpu / (double(total) / 1e6);
        std::printf(
            "paced latency (%s): %lld B/s in %d ms writes for %d s: each write -> end of the "
            "paint that shows its last byte median %.1f ms, p95 %.1f ms, max %.1f ms; -> window "
            "update flushed median %.1f ms, p95 %.1f ms; %.1f paints/s (%d of %d less than a "
            "60 Hz frame after the one before, the shortest gap %.2f ms; %d outside a window "
            "update, %d not at the end, %d unreadable); %zu of %zu writes shown; %.3f CPU s/MB\n",
            qPrintable(QGuiApplication::platformName()), (long long)kPacedRate, kPacedWriteMs,
            StreamSeconds(), Median(f.paint), Percentile(f.paint, 0.95), Percentile(f.paint, 1.0),
            Median(f.flush), Percentile(f.flush, 0.95), f.paints / f.wall, f.within_a_frame,
            f.paints, f.shortest_gap_ms, f.outside_update, f.not_at_end, f.unreadable, f.shown,
            f.writes, f.cpu / (double(total) / 1e6));
    }
    state.SetLabel("92160 B/s in 10 ms writes, each write to its paint");
}
BENCHMARK(BM_PacedLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
