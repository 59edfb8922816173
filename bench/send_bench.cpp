// SPDX-License-Identifier: GPL-3.0-or-later
// Sending one long line to a port whose far side does not read at first: the
// window's event loop must keep running. A pseudo-terminal plays the port;
// its far side stays silent for the first 2 s, then reads everything. Prints
// the longest gap between two turns of the event loop (a 5 ms timer), how long
// SendLine held the loop, what arrived and whether it arrived in order.
// A plain program: one run takes seconds, and its one figure is the gap.
//
//   send_bench [BYTES]   (default 100000)

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fonts.h"
#include "pty_window.h"
#include "serial/connection.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

constexpr int kSilentMs = 2000;  // the far side reads nothing this long
constexpr int kTurnMs = 5;       // the timer that marks each turn of the loop
constexpr int kGiveUpMs = 60000;

int Run(qsizetype bytes) {
    PtyWindow w;
    if (!w.Open()) return 1;
    StartedWindow& t = w.t;
    const PtyPair& pty = w.pty;

    const QString line(bytes, u'x');
    const std::string expected = line.toStdString() + "\r";
    std::string arrived;

    QElapsedTimer since_start;
    since_start.start();
    int64_t last_turn = 0, longest_gap = 0, turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const int64_t now = since_start.elapsed();
        longest_gap = std::max(longest_gap, now - last_turn);
        last_turn = now;
        ++turns;
        if (now < kSilentMs) return;
        char buf[65536];
        for (ssize_t n; (n = ::read(pty.master, buf, sizeof buf)) > 0;)
            arrived.append(buf, size_t(n));
    });
    turn.start(kTurnMs);

    int64_t send_ms = 0;
    QTimer::singleShot(0, [&] {
        QElapsedTimer inside;
        inside.start();
        SendLine(t.app, line);
        send_ms = inside.elapsed();
    });
    const auto ended = [&] {
        return arrived.size() >= expected.size() ||
               t.app.s.TerminalText.contains("Send incomplete") ||
               since_start.elapsed() > kGiveUpMs;
    };
    while (!ended()) QApplication::processEvents(QEventLoop::AllEvents, kTurnMs);
    // A send that gave up may still leave bytes in the pty: take them too.
    const int64_t settle = since_start.elapsed() + 100;
    while (since_start.elapsed() < settle) QApplication::processEvents(QEventLoop::AllEvents, 5);

    const bool in_order = expected.compare(0, arrived.size(), arrived) == 0;
    std::printf(
        "send_bench: %lld-byte line + CR at %lld baud to a pseudo-terminal whose far side\n"
        "            reads nothing for the first %d ms, then everything\n",
        (long long)bytes, (long long)t.app.s.termbaud, kSilentMs);
    std::printf("  longest gap between event-loop turns : %lld ms (%lld turns of a %d ms timer)\n",
                (long long)longest_gap, (long long)turns, kTurnMs);
    std::printf("  SendLine held the loop               : %lld ms\n", (long long)send_ms);
    std::printf("  arrived                              : %zu of %zu bytes, %s\n", arrived.size(),
                expected.size(), in_order ? "in order" : "OUT OF ORDER");
    std::printf(
        "  finished after                       : %lld ms%s\n", (long long)since_start.elapsed(),
        t.app.s.TerminalText.contains("Send incomplete") ? " (Send incomplete reported)" : "");
    return 0;
}

}  // namespace
}  // namespace velko

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velko::RegisterFontSubstitutions();
    const qsizetype bytes = argc > 1 ? qsizetype(std::atoll(argv[1])) : 100000;
    return velko::Run(bytes);
}
