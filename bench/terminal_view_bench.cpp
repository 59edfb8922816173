// SPDX-License-Identifier: GPL-3.0-or-later
// What a receive tick costs TerminalView: the text handed over with ShowText and
// the paint it causes, through the real paint path (the widget shown at 900x600
// on the offscreen platform, its backing store painted and flushed). Inputs are
// 60-character lines; a paced tick is what 921600 baud brings in 50 ms (4608
// characters), a flood tick 1 MiB. Goal: a paced tick well under 1 ms of paint,
// the same with 1 KB and with 200 KB held. With text colours on (the
// textcolours extra), every fourth line is an echoed line and the [SYS] line a
// system one, so the view paints three kinds; off, it paints as it always did.
#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench_main.h"
#include "ui/terminal_view.h"

namespace velko {
namespace {

constexpr qsizetype kLine = 60;
constexpr qsizetype kPacedChunk = 4608;  // 92,160 B/s for 50 ms
constexpr qsizetype kFloodChunk = 1 << 20;
constexpr qsizetype kCap = 200000;  // the terminal text's cut, as the receive path does it
constexpr qsizetype kKeep = 150000;

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// CPU time of the whole process, Qt's helper threads included: on a busy
// machine it varies less than wall time.
double CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Counts the viewport's paints and the pixels they cover.
class PaintTally : public QObject {
public:
    int paints = 0;
    int64_t pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += int64_t(r.width()) * r.height();
        }
        return false;
    }
};

// The terminal text as the core keeps it: numbered lines of 60 characters, CR
// LF ended, the number of all characters ever appended, and which stretches
// are echo or system text. With 'echo_every' set, every so many lines is echo.
struct Stream {
    QString text;
    int64_t appended = 0;
    int64_t line_no = 0;
    int echo_every = 0;
    TextRuns runs;
    std::vector<TextRun> pending;  // the next chunk's runs, from its start
    QString Lines(qsizetype n) {
        QString out;
        out.reserve(n + kLine);
        while (out.size() < n) {
            const bool echo = echo_every > 0 && line_no % echo_every == 0;
            QString line =
                QString("T=23.5 C  H=41 %  counter=%1 ").arg(line_no++, 9, 10, QChar('0'));
            line = line.leftJustified(kLine - 2, QChar('.')) + "\r\n";
            if (echo) pending.push_back(TextRun{out.size(), line.size(), TextKind::echo});
            out += line;
        }
        out.truncate(n);
        return out;
    }
    void Append(const QString& chunk, qsizetype cap, qsizetype keep,
                TextKind kind = TextKind::received) {
        const int64_t start = appended;
        if (kind != TextKind::received) pending = {TextRun{0, chunk.size(), kind}};
        for (TextRun& r : pending) r.start += start;
        runs.Add(pending, start, start + chunk.size());
        pending.clear();
        text += chunk;
        appended += chunk.size();
        if (text.size() > cap) text.remove(0, text.size() - keep);
        runs.CutBefore(First());
    }
    int64_t First() const { return appended - text.size(); }
    // What the window hands the view: the kinds only while colours are on.
    std::span<const TextRun> Kinds(bool colours) const {
        return colours ? runs.runs() : std::span<const TextRun>();
    }
};

struct Shown {
    TerminalView view;
    PaintTally tally;
    PaintTally bar;  // the vertical scroll bar
    Shown() {
        view.setFont(QFont("Courier New", 9));
        QPalette pal = view.palette();
        pal.setColor(QPalette::Text, QColor("#FFEE00"));
        pal.setColor(QPalette::Base, QColor("#000000"));
        view.setPalette(pal);
        view.resize(900, 600);
        view.viewport()->installEventFilter(&tally);
        view.verticalScrollBar()->installEventFilter(&bar);
        view.show();
        while (tally.paints == 0) QApplication::processEvents();  // shown, glyphs cached
    }
    void Paint() {
        tally.paints = 0;
        tally.pixels = 0;
        bar.paints = 0;
        QApplication::processEvents();
    }
    // The view shows 'chars' characters of the stream, painted.
    void Hold(Stream& st, qsizetype chars, bool colours = false) {
        view.SetTextColours(colours);
        st.echo_every = colours ? 4 : 0;
        st.Append(st.Lines(chars), chars, chars);
        view.ShowText(st.text, st.First(), st.Kinds(colours));
        Paint();
    }
};

// One tick on a view holding 'held' characters before it: ShowText, then the paint.
void BM_PacedTick(benchmark::State& state) {
    const qsizetype held = state.range(0);
    const bool with_message = state.range(1) == 1;
    const bool scrolled_back = state.range(2) == 1;
    const bool colours = state.range(3) == 1;
    Shown s;
    Stream st;
    // Without the holdview extra the view goes to the end with every tick.
    s.view.SetHoldView(scrolled_back);
    s.Hold(st, held, colours);
    double show_us = 0, paint_us = 0, paint_cpu_us = 0, paints = 0, pixels = 0, bar_paints = 0;
    for (auto _ : state) {
        // Back to 'held' characters (and to the top when scrolled back), untimed;
        // at the end first, so the held view lets go of what it kept.
        QScrollBar* v = s.view.verticalScrollBar();
        v->setValue(v->maximum());
        st.Append(QString(), held, held);
        s.view.ShowText(st.text, st.First(), st.Kinds(colours));
        if (scrolled_back) v->setValue(0);
        s.Paint();
        const QString chunk = st.Lines(kPacedChunk);
        const auto t0 = std::chrono::steady_clock::now();
        st.Append(chunk, kCap + kFloodChunk, kKeep);  // no cut inside the tick
        s.view.ShowText(st.text, st.First(), st.Kinds(colours));
        if (with_message) {
            st.Append("[SYS] Baud switched to 115200\n", kCap + kFloodChunk, kKeep,
                      TextKind::system);
            s.view.ShowText(st.text, st.First(), st.Kinds(colours));
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = CpuMicros();
        s.Paint();
        paint_cpu_us += CpuMicros() - cpu1;
        const auto t2 = std::chrono::steady_clock::now();
        show_us += Micros(t1 - t0);
        paint_us += Micros(t2 - t1);
        paints += s.tally.paints;
        pixels += double(s.tally.pixels);
        bar_paints += s.bar.paints;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["show_us"] = show_us / n;
    state.counters["paint_us"] = paint_us / n;
    state.counters["paint_cpu_us"] = paint_cpu_us / n;
    state.counters["paints"] = paints / n;
    state.counters["painted_px"] = pixels / n;
    state.counters["bar_paints"] = bar_paints / n;
    char label[200];
    std::snprintf(label, sizeof label, "%lld chars held, +%lld in 60-char lines%s%s%s",
                  (long long)held, (long long)kPacedChunk, with_message ? " + a [SYS] line" : "",
                  scrolled_back ? ", held scrolled to the top (holdview)" : ", at the end",
                  colours ? ", colours on, every 4th line echo" : "");
    state.SetLabel(label);
}
BENCHMARK(BM_PacedTick)
    ->Args({1000, 0, 0, 0})
    ->Args({200000 - kPacedChunk, 0, 0, 0})
    ->Args({200000 - kPacedChunk, 1, 0, 0})
    ->Args({200000 - kPacedChunk, 0, 1, 0})
    ->Args({200000 - kPacedChunk, 1, 0, 1})
    ->Args({200000 - kPacedChunk, 1, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// Paced ticks through the receive path's cut at 200,000 to 150,000: the mean
// tick and the worst one, which carries a cut.
void BM_PacedTicksThroughTheCut(benchmark::State& state) {
    const bool colours = state.range(0) == 1;
    Shown s;
    Stream st;
    s.Hold(st, kKeep, colours);
    double worst_us = 0, total_us = 0, cut_us = 0;
    int64_t ticks = 0, cuts = 0;
    for (auto _ : state) {
        const qsizetype before = st.text.size();
        st.Append(st.Lines(kPacedChunk), kCap, kKeep);
        const bool cut = st.text.size() < before;
        const auto t0 = std::chrono::steady_clock::now();
        s.view.ShowText(st.text, st.First(), st.Kinds(colours));
        s.Paint();
        const double us = Micros(std::chrono::steady_clock::now() - t0);
        worst_us = std::max(worst_us, us);
        total_us += us;
        ++ticks;
        if (cut) {
            cut_us += us;
            ++cuts;
        }
        state.SetIterationTime(us / 1e6);
    }
    state.counters["mean_us"] = total_us / double(ticks);
    state.counters["worst_us"] = worst_us;
    state.counters["cut_tick_us"] = cuts ? cut_us / double(cuts) : 0;
    state.SetLabel(colours
                       ? "150,000..200,000 chars held, +4608 a tick, cut at 200,000 to "
                         "150,000, colours on, every 4th line echo"
                       : "150,000..200,000 chars held, +4608 a tick, cut at 200,000 to 150,000");
}
BENCHMARK(BM_PacedTicksThroughTheCut)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

// 1 MiB arrives in one tick: the receive path keeps its last 150,000 characters.
void BM_FloodTick(benchmark::State& state) {
    Shown s;
    Stream st;
    s.Hold(st, kKeep);
    double show_us = 0, paint_us = 0;
    for (auto _ : state) {
        st.Append(st.Lines(kFloodChunk), kCap, kKeep);  // the receive path's part, untimed
        const auto t0 = std::chrono::steady_clock::now();
        s.view.ShowText(st.text, st.First());
        const auto t1 = std::chrono::steady_clock::now();
        s.Paint();
        const auto t2 = std::chrono::steady_clock::now();
        show_us += Micros(t1 - t0);
        paint_us += Micros(t2 - t1);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["show_us"] = show_us / n;
    state.counters["paint_us"] = paint_us / n;
    state.SetLabel("150,000 chars held, +1 MiB in 60-char lines (the last 150,000 kept)");
}
BENCHMARK(BM_FloodTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
