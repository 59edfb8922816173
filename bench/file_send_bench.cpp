// SPDX-License-Identifier: GPL-3.0-or-later
// "Send file..." of a large file to a pseudo-terminal whose far side reads
// everything: the rate reached, the CPU the program spent a MB, the longest
// gap between two turns of the window's event loop (a 5 ms timer), the most
// of the file held in memory at once and the growth of the peak RSS.
// A plain program: one run takes seconds.
//
//   file_send_bench [BYTES [PACE]]   (default 1048576 bytes at 4000000 bytes/s;
//                                     PACE 0: the line's own rate)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/fonts.h"
#include "pty_window.h"
#include "serial/connection.h"
#include "serial/write_queue.h"
#include "terminal/file_send.h"

namespace velko {
namespace {

constexpr int kTurnMs = 5;
constexpr int kGiveUpMs = 300000;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int Run(qsizetype bytes, int64_t pace) {
    PtyWindow w;
    if (!w.Open()) return 1;
    StartedWindow& t = w.t;
    const PtyPair& pty = w.pty;
    t.app.s.sendpace = pace;
    const QString path = t.dir.filePath("payload.bin");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray block(65536, 'x');
        for (qsizetype i = 0; i < block.size(); ++i) block[i] = char('a' + i % 26);
        for (qsizetype left = bytes; left > 0; left -= block.size())
            f.write(block.constData(), std::min(left, block.size()));
    }

    const long rss_before = PeakRssKiB();
    QElapsedTimer since_start;
    since_start.start();
    int64_t last_turn = 0, longest_gap = 0, most_held = 0;
    qsizetype arrived = 0;
    QEventLoop loop;  // waits in the kernel between events, so the CPU is the program's own
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const int64_t now = since_start.elapsed();
        longest_gap = std::max(longest_gap, now - last_turn);
        last_turn = now;
        if (t.app.file_send && t.app.tx_queue)
            most_held = std::max<int64_t>(
                most_held, t.app.file_send->ahead.size() + t.app.tx_queue->bytes_left());
        char buf[65536];
        for (ssize_t n; (n = ::read(pty.master, buf, sizeof buf)) > 0;) arrived += n;
        if ((!FileSendRunning(t.app) && arrived >= bytes) || now > kGiveUpMs) loop.quit();
    });
    turn.start(kTurnMs);
    const double cpu_before = CpuSeconds();
    StartFileSend(t.app, path);
    loop.exec();
    const double cpu = CpuSeconds() - cpu_before;
    const int64_t ms = std::max<int64_t>(1, since_start.elapsed());

    std::printf("file_send_bench: a %lld-byte file at sendpace %lld (%s) to a pseudo-terminal\n",
                (long long)bytes, (long long)pace,
                pace == 0 ? "the line's rate" : "bytes per second");
    std::printf("  arrived          : %lld of %lld bytes in %lld ms, %.0f bytes/s\n",
                (long long)arrived, (long long)bytes, (long long)ms,
                double(arrived) * 1000.0 / double(ms));
    std::printf("  CPU              : %.3f s, %.3f s a MB (the program and this reader)\n", cpu,
                cpu * 1048576.0 / double(std::max<qsizetype>(1, arrived)));
    std::printf("  longest loop gap : %lld ms (a %d ms timer)\n", (long long)longest_gap, kTurnMs);
    std::printf("  most held        : %lld bytes of the file read and not yet written\n",
                (long long)most_held);
    std::printf("  peak RSS growth  : %ld KiB\n", PeakRssKiB() - rss_before);
    const QString last = t.app.s.TerminalText.section(u'\n', -2, -2);
    std::printf("  last message     : %s\n", last.toUtf8().constData());
    return arrived == bytes ? 0 : 1;
}

}  // namespace
}  // namespace velko

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velko::RegisterFontSubstitutions();
    const qsizetype bytes = argc > 1 ? qsizetype(std::atoll(argv[1])) : 1048576;
    const int64_t pace = argc > 2 ? std::atoll(argv[2]) : 4000000;
    return velko::Run(bytes, pace);
}
