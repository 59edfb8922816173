// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the whole 32 KiB flash of the virtual Nano at 115200 baud, in real
// time: the read's page loop against the wire time of the READ_PAGE replies,
// the whole `velko --read` command as a process, and what --verify adds to an
// upload of the 30,720-byte demo image against that read. A plain program:
// one run takes seconds, and its phases matter more than a loop's statistics.
//
//   read_bench [RUNS]   (default 3)

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fonts.h"

#ifdef VELKO_HAVE_BOARD
#include "board_rig.h"
#include "flash/flash_procedure.h"
#include "flash/flash_read.h"
#include "velko_board_paths.h"
#include "velko_e2e_paths.h"
#endif

namespace {

#ifdef VELKO_HAVE_BOARD

using velko::e2e::VelkoOnBoard;

constexpr int64_t kBaud = 115200;
constexpr double kBitsPerChar = 10;  // start, 8 data, stop
constexpr int64_t kFlashBytes = 32768;
constexpr int64_t kPageBytes = 128;
constexpr int64_t kPages = kFlashBytes / kPageBytes;
constexpr int kGreetingMs = 15000;

// Each READ_PAGE reply is INSYNC, the page, OK.
double ReplyWireMs() {
    return double(kPages * (kPageBytes + 2)) * kBitsPerChar * 1000.0 / double(kBaud);
}

// What the page loop cannot go below: the replies and, one after another,
// each page's LOAD_ADDRESS (4 out, 2 back) and READ_PAGE request (5 out).
double FloorMs() {
    return double(kPages * (kPageBytes + 2 + 4 + 2 + 5)) * kBitsPerChar * 1000.0 / double(kBaud);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Greeted(VelkoOnBoard& v, qsizetype from) {
    if (v.WaitForReceived("Velko demo board ready", kGreetingMs, from)) return true;
    std::fprintf(stderr, "read_bench: the sketch did not greet\n");
    return false;
}

struct CommandTimes {
    double whole_ms = -1;  // from start to exit; -1 when it failed
    double pages_ms = -1;  // from the size line before the pages to the leave line after them
};

// The command line as a user runs it, its lines timed as they arrive.
CommandTimes RunCommand(const QString& pty, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    // As a script on the demo board would run it: with the board's cable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELKO_CABLE_PRELOAD));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(VELKO_EXE), {"--read", "bench.hex", "--port", pty});
    CommandTimes c;
    double first = -1, last = -1;
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(100) && t.elapsed() > 60000) break;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine();
            if (line.startsWith("Flash: Reading ")) first = double(t.elapsed());
            if (line.startsWith("STK: LeaveProgMode")) last = double(t.elapsed());
        }
    }
    p.waitForFinished(5000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return c;
    c.whole_ms = double(t.elapsed());
    if (first >= 0 && last >= first) c.pages_ms = last - first;
    return c;
}

int Run(int runs) {
    VelkoOnBoard v;
    std::string error;
    if (!v.Start({}, error)) {
        std::fprintf(stderr, "read_bench: %s\n", error.c_str());
        return 1;
    }
    if (!Greeted(v, 0)) return 1;
    QTemporaryDir out;
    const double wire = ReplyWireMs();
    std::printf(
        "read_bench: %lld bytes of flash, %lld READ_PAGE of %lld, %lld baud, virtual Nano\n",
        (long long)kFlashBytes, (long long)kPages, (long long)kPageBytes, (long long)kBaud);
    std::printf("wire time of the replies: %lld chars x %.0f bits at %lld baud = %.0f ms\n",
                (long long)(kPages * (kPageBytes + 2)), kBitsPerChar, (long long)kBaud, wire);
    std::printf(
        "protocol floor: + the requests (LOAD_ADDRESS, its reply, READ_PAGE) = %.0f ms, "
        "%.3f x\n",
        FloorMs(), FloorMs() / wire);

    std::vector<double> loops, reads, commands, command_loops, verifies;
    for (int i = 1; i <= runs; ++i) {
        qsizetype seen = v.app.s.RxText.size();
        const velko::ReadReport r = velko::RunReadProcedure(v.app, out.filePath("read.hex"));
        if (r.exit != velko::ReadExit::all_ok) {
            std::fprintf(stderr, "read_bench: read %d failed\n", i);
            return 1;
        }
        const double loop = double(r.pages_end_ms - r.pages_start_ms);
        const double whole = double(r.finished_ms - r.started_ms);
        loops.push_back(loop);
        reads.push_back(whole);
        if (!Greeted(v, seen)) return 1;

        // The same read by the program itself, the window's port let go meanwhile.
        const QString pty = v.app.s.port_paths[velko::e2e::kBoardCom];
        v.port.close();
        const CommandTimes command = RunCommand(pty, out.path());
        if (command.whole_ms < 0 || !v.port.open(pty.toStdString(), kBaud)) {
            std::fprintf(stderr, "read_bench: velko --read %d failed\n", i);
            return 1;
        }
        commands.push_back(command.whole_ms);
        command_loops.push_back(command.pages_ms);
        seen = v.app.s.RxText.size();
        if (!Greeted(v, seen)) return 1;

        // An upload without and with the read-back: the difference is the verify.
        double upload[2] = {0, 0};
        for (const int verify : {0, 1}) {
            v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
            v.app.s.verify = verify != 0;
            seen = v.app.s.RxText.size();
            const velko::FlashReport f = velko::RunFlashProcedure(v.app);
            if (f.exit != velko::FlashExit::all_ok) {
                std::fprintf(stderr, "read_bench: upload %d (verify %d) failed\n", i, verify);
                return 1;
            }
            upload[verify] = double(f.finished_ms - f.started_ms);
            if (!Greeted(v, seen)) return 1;
        }
        verifies.push_back(upload[1] - upload[0]);
        std::printf(
            "run %d: page loop %.0f ms (%.3f x the replies' wire time), read from start to "
            "result %.0f ms; velko --read as a process %.0f ms, its pages %.0f ms (%.3f x); "
            "upload %.0f ms, with --verify %.0f ms: verify adds %.0f ms (%.3f x the read)\n",
            i, loop, loop / wire, whole, command.whole_ms, command.pages_ms,
            command.pages_ms / wire, upload[0], upload[1], upload[1] - upload[0],
            (upload[1] - upload[0]) / whole);
        std::fflush(stdout);
    }
    const double loop = Median(loops), read = Median(reads), verify = Median(verifies);
    std::printf("median page loop %.0f ms = %.3f x the wire time (goal <= 1.100): %s\n", loop,
                loop / wire, loop <= 1.1 * wire ? "met" : "MISSED");
    const double command_loop = Median(command_loops);
    std::printf("median velko --read pages %.0f ms = %.3f x the wire time (goal <= 1.100): %s\n",
                command_loop, command_loop / wire, command_loop <= 1.1 * wire ? "met" : "MISSED");
    std::printf(
        "median read %.0f ms from start to result (%.3f x the wire time), velko --read "
        "%.0f ms\n",
        read, read / wire, Median(commands));
    std::printf(
        "median verify %.0f ms = %.3f x the read, %.3f x its page loop (goal <= 1.000): "
        "%s\n",
        verify, verify / read, verify / loop, verify <= loop ? "met" : "MISSED");
    return 0;
}

#else

int Run(int) {
    std::printf("read_bench: the virtual board is not built (needs simavr and avr-gcc)\n");
    return 0;
}

#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef VELKO_HAVE_BOARD
    velko::e2e::RunWithCable(argv);
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velko::RegisterFontSubstitutions();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    return Run(runs);
}
