// Time from start-up to the first paint of the terminal view when the received
// text holds 8 MiB (the most the program keeps), against an empty one.
#include <QApplication>
#include <QElapsedTimer>

#include <random>

#include "app/startup.h"
#include "bench_main.h"
#include "support/test_app.h"
#include "terminal/display_form.h"
#include "ui/main_window.h"

namespace velko {
namespace {

QString ReceivedText(int kind) {
    if (kind == 0) return {};
    std::mt19937 rng(3);
    QByteArray display;
    std::vector<uint8_t> chunk(4096);
    while (display.size() < 8388608) {
        for (auto& b : chunk) {
            b = uint8_t(rng());
            if (kind == 1 && b % 5 != 0) b = uint8_t('a' + b % 26);       // text with line ends
            if (kind == 1 && b % 37 == 0) b = '\n';
            if (kind == 2 && (b == '\r' || b == '\n')) b = 'x';             // one single line
        }
        AppendDisplayForm(chunk, display);
    }
    return QString::fromLatin1(display.left(8388608));
}

void BM_StartToFirstPaint(benchmark::State& state) {
    const QString text = ReceivedText(int(state.range(0)));
    for (auto _ : state) {
        TestApp t;
        t.app.s.RxText = text;
        QElapsedTimer timer;
        timer.start();
        PaintWatch watch;
        StartUp(t.app);
        t.app.w->terminal->viewport()->installEventFilter(&watch);
        while (!watch.painted) QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        t.app.w->terminal->viewport()->removeEventFilter(&watch);
        delete t.app.w;
        t.app.w = nullptr;
    }
    const char* labels[] = {"empty received text", "8 MiB, many lines",
                            "8 MiB, one line without a line end"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_StartToFirstPaint)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velko

VELKO_BENCH_MAIN()
