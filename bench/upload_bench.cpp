// SPDX-License-Identifier: GPL-3.0-or-later
// Upload of the 30,720-byte demo image (240 pages of 128 bytes) through the
// flash procedure to the virtual Nano, in real time. Prints the page phase
// (from "Flash: Sync OK" to the result message) against the least that work
// can take on the wire and in the flash, the whole time from pressing Flash
// against the least the whole upload can take, and where the time before the
// first page goes: the checks and the HEX file, the reset pulse, the wait for
// the bootloader, the sync, the device parameters, programming mode and the
// signature, each beside what it must take at least.
//
// Two boards: the bootloader at 115200, the terminal's rate; and the
// bootloader at 57600, where the open port moves to that rate and back. On
// both the reset pulse reaches the board through its cable (the program
// starts itself again with the cable preloaded), and the first request is
// answered.
// A plain program: one upload takes seconds, and its phases matter more than
// a loop's statistics.
//
//   upload_bench [RUNS]   (default 3, on the first board; one on the second)

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fonts.h"

#ifdef VELKO_HAVE_BOARD
#include "board_rig.h"
#include "flash/flash_procedure.h"
#include "platform/serial_port.h"
#include "velko_e2e_paths.h"
#endif

namespace {

#ifdef VELKO_HAVE_BOARD

using velko::FlashExit;
using velko::FlashReport;
using velko::e2e::VelkoOnBoard;

constexpr double kBitsPerChar = 10;  // start, 8 data, stop
constexpr int64_t kPages = 240;
constexpr int64_t kPageBytes = 128;
// The ATmega328P's self-programmed page write (tWD_FLASH), as the board models it.
constexpr double kPageWriteMs = 4.5;
// Pages from 0x7000 lie in the no-read-while-write section: the CPU halts
// for their erase too, which the board models (another tWD_FLASH each).
constexpr int64_t kNrwwPages = (kPages * kPageBytes - 0x7000) / kPageBytes;
constexpr int kGreetingMs = 15000;
// The reset: DTR 100 ms on, 50 off, 100 on; then the wait for the bootloader.
constexpr double kResetMs = 100 + 50 + 100;
constexpr double kBootWaitMs = 250;
// A sync request that gets no answer: both reply bytes time out (400 ms
// each), then the pause before the next one.
constexpr double kFailedAttemptMs = 2 * 400 + 50;

// Characters on the wire from "Sync OK" to the end, both ways: SET_DEVICE,
// ENTER_PROGMODE, READ_SIGN, then per page LOAD_ADDRESS and PROG_PAGE, then
// LEAVE_PROGMODE; every reply is INSYNC ... OK.
int64_t WireChars() {
    const int64_t out = 22 + 2 + 2 + kPages * (4 + 4 + kPageBytes + 1) + 2;
    const int64_t in = 2 + 2 + 5 + kPages * (2 + 2) + 2;
    return out + in;
}

double WireMs(int64_t chars, int64_t baud) {
    return double(chars) * kBitsPerChar * 1000.0 / double(baud);
}

// The real port with a stopwatch: where the page phase's time goes. After the
// first SET_DEVICE frame, a wait from the end of a write to the next byte read
// is the board's (wire, page write, the pty's latency); from the last byte
// read to the next write it is the host's (reply parsing, messages, repaint);
// the time inside the calls is the port layer's.
class TimingPort : public velko::SerialPort {
public:
    explicit TimingPort(velko::SerialPort& inner) : in_(inner) {}

    bool open(const std::string& device, int64_t baud) override { return in_.open(device, baud); }
    bool is_open() const override { return in_.is_open(); }
    void close() override { in_.close(); }
    bool set_baud(int64_t baud) override { return in_.set_baud(baud); }
    int bytes_waiting() override {
        return Timed(call_us, [&] { return in_.bytes_waiting(); });
    }
    int read(std::span<uint8_t> into) override {
        const int got = Timed(call_us, [&] { return in_.read(into); });
        if (got > 0 && active) {
            board_us += Us() - last_us;
            last_was_write = false;
            last_us = Us();
        }
        return got;
    }
    int write(std::span<const uint8_t> bytes) override {
        marks.push_back({Us(), bytes.empty() ? -1 : bytes[0], bytes.size()});
        if (!active && bytes.size() == 22 && bytes[0] == 0x42) {
            active = true;
            last_us = Us();
        }
        if (active && !last_was_write) {
            const int64_t gap = Us() - last_us;
            host_us += gap;
            ++exchanges;
            (last_cmd == 0x64 ? after_page_us : after_other_us) += gap;
            max_gap_us = std::max(max_gap_us, gap);
        }
        if (!last_was_write || !active) last_cmd = bytes.empty() ? 0 : bytes[0];
        const int put = Timed(call_us, [&] { return in_.write(bytes); });
        if (active) {
            last_was_write = true;
            last_us = Us();
        }
        return put;
    }
    bool wait_readable(int ms) override { return in_.wait_readable(ms); }
    bool wait_writable(int ms) override { return in_.wait_writable(ms); }
    bool set_dtr(bool on) override {
        marks.push_back({Us(), kDtrMark, 0});
        return in_.set_dtr(on);
    }
    bool hung_up() override { return in_.hung_up(); }
    int last_error() const override { return in_.last_error(); }

    void Reset() { *this = TimingPort(in_); }

    // One write (its first byte and length) or one change of DTR, in order.
    static constexpr int kDtrMark = 256;
    struct Mark {
        int64_t us;
        int what;  // the first byte written, or kDtrMark
        size_t size;
    };
    std::vector<Mark> marks;
    static int64_t Us() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    TimingPort& operator=(const TimingPort& o) {
        active = o.active, last_was_write = o.last_was_write;
        last_us = o.last_us, board_us = o.board_us, host_us = o.host_us, call_us = o.call_us;
        after_page_us = o.after_page_us, after_other_us = o.after_other_us;
        max_gap_us = o.max_gap_us, last_cmd = o.last_cmd;
        exchanges = o.exchanges;
        marks = o.marks;
        return *this;
    }

    bool active = false;
    bool last_was_write = false;
    int64_t last_us = 0, board_us = 0, host_us = 0, call_us = 0, exchanges = 0;
    int64_t after_page_us = 0, after_other_us = 0, max_gap_us = 0;
    uint8_t last_cmd = 0;

private:
    template <typename F>
    int Timed(int64_t& into, F f) {
        const int64_t t0 = Us();
        const int r = f();
        if (active) into += Us() - t0;
        return r;
    }
    velko::SerialPort& in_;
};

double LowerBoundMs(int64_t baud) {
    return WireMs(WireChars(), baud) + kPages * kPageWriteMs;
}

// One board for the runs: its options and the bootloader rate set in Velko.
struct Board {
    const char* name;
    std::vector<std::string> options;
    int64_t blbaud;
};

// Where the time of one upload went, in ms, from the port's marks.
struct Phases {
    double start = -1;      // from pressing Flash to the first DTR change
    double reset = -1;      // the first reset's four DTR changes
    double boot_wait = -1;  // from its last DTR change to the first sync request
    double sync = -1;       // from the first sync request to SET_DEVICE
    double resync = 0;      // of which the rounds after the first: reset, wait, sync again
    double device = -1;     // SET_DEVICE to ENTER_PROGMODE
    double progmode = -1;   // ENTER_PROGMODE to READ_SIGN
    double signature = -1;  // READ_SIGN to the first LOAD_ADDRESS
    int resets = 0;
    int attempts = 0;
};

Phases PhasesOf(const std::vector<TimingPort::Mark>& marks, int64_t press_us) {
    Phases ph;
    std::vector<int64_t> dtr, sync;
    int64_t device = -1, progmode = -1, sign = -1, first_page = -1;
    for (const TimingPort::Mark& m : marks) {
        if (m.what == TimingPort::kDtrMark && device < 0) dtr.push_back(m.us);
        if (m.what == 0x30 && m.size == 1) sync.push_back(m.us);
        if (m.what == 0x42 && m.size == 22 && device < 0) device = m.us;
        if (m.what == 0x50 && m.size == 1 && progmode < 0) progmode = m.us;
        if (m.what == 0x75 && m.size == 1 && sign < 0) sign = m.us;
        if (m.what == 0x55 && m.size == 4 && first_page < 0) first_page = m.us;
    }
    if (dtr.size() < 4 || sync.empty() || device < 0 || progmode < 0 || sign < 0 || first_page < 0)
        return ph;
    const auto ms = [](int64_t from, int64_t to) { return double(to - from) / 1000.0; };
    ph.start = ms(press_us, dtr[0]);
    ph.reset = ms(dtr[0], dtr[3]);
    ph.boot_wait = ms(dtr[3], sync[0]);
    ph.sync = ms(sync[0], device);
    if (dtr.size() > 4) ph.resync = ms(dtr[4], device);
    ph.device = ms(device, progmode);
    ph.progmode = ms(progmode, sign);
    ph.signature = ms(sign, first_page);
    ph.resets = int(dtr.size() / 4);
    for (const int64_t t : sync) ph.attempts += t < device;
    return ph;
}

// The phases before the first page beside the least each must take: the
// reset and the wait as prescribed, a failed sync attempt its two time-outs
// and pause, every exchange its characters on the wire. The rounds after the
// first come from the rule that only an answer to the first request after a
// reset counts; the least is that of one round.
void PrintPhases(const Phases& ph, int64_t blbaud) {
    if (ph.start < 0) {
        std::printf("       (the phases before the first page were not all seen)\n");
        return;
    }
    const int failed = ph.attempts - ph.resets;
    const double sync_least = failed * kFailedAttemptMs + WireMs(2 + 2, blbaud);
    std::printf("       before the first page, measured / least:\n");
    std::printf("         checks, HEX file, messages  %7.1f / %7.1f ms\n", ph.start, 0.0);
    std::printf("         reset pulse                 %7.1f / %7.1f ms\n", ph.reset, kResetMs);
    std::printf("         bootloader start wait       %7.1f / %7.1f ms\n", ph.boot_wait,
                kBootWaitMs);
    std::printf(
        "         sync                        %7.1f / %7.1f ms  (%d requests, %d "
        "unanswered x %.0f ms + one exchange)\n",
        ph.sync, sync_least, ph.attempts, failed, kFailedAttemptMs);
    if (ph.resets > 1)
        std::printf(
            "           of which rounds 2 to %d   %7.1f ms  (an answer after an "
            "unanswered request does not count: reset, wait, sync again)\n",
            ph.resets, ph.resync);
    std::printf("         device parameters           %7.1f / %7.1f ms\n", ph.device,
                WireMs(22 + 2, blbaud));
    std::printf("         programming mode            %7.1f / %7.1f ms\n", ph.progmode,
                WireMs(2 + 2, blbaud));
    std::printf("         signature, chip check       %7.1f / %7.1f ms\n", ph.signature,
                WireMs(2 + 5, blbaud));
}

// Runs 'runs' uploads on 'board'; the median ratio of the page phase to its bound.
bool RunOn(const Board& board, int runs, double& median) {
    VelkoOnBoard v;
    std::string error;
    if (!v.Start(board.options, error)) {
        std::fprintf(stderr, "upload_bench: %s\n", error.c_str());
        return false;
    }
    if (!v.WaitForReceived("Velko demo board ready", kGreetingMs)) {
        std::fprintf(stderr, "upload_bench: the board did not greet\n");
        return false;
    }
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    v.app.s.blbaud = board.blbaud;
    TimingPort timing(v.port);
    v.app.p.port = &timing;
    const int64_t baud = board.blbaud;
    const double bound = LowerBoundMs(baud);
    std::printf("\n%s: %lld-byte image, %lld pages of %lld, bootloader at %lld baud\n", board.name,
                (long long)(kPages * kPageBytes), (long long)kPages, (long long)kPageBytes,
                (long long)baud);
    std::printf(
        "lower bound from Sync OK: %lld chars x %.0f bits at %lld baud + %lld page writes x "
        "%.1f ms = %.0f ms\n",
        (long long)WireChars(), kBitsPerChar, (long long)baud, (long long)kPages, kPageWriteMs,
        bound);
    const double floor_ms = bound + kNrwwPages * kPageWriteMs;
    std::printf(
        "board floor: the bound + %lld erases in the no-read-while-write section = %.0f "
        "ms\n",
        (long long)kNrwwPages, floor_ms);
    // The whole upload at least: the reset and the wait, one sync exchange, then the above.
    const double whole_bound = kResetMs + kBootWaitMs + WireMs(2 + 2, baud) + bound;
    std::printf(
        "lower bound from Flash: reset %.0f + wait %.0f + one sync exchange + the above "
        "= %.0f ms\n",
        kResetMs, kBootWaitMs, whole_bound);
    std::vector<double> ratios;
    for (int i = 1; i <= runs; ++i) {
        const qsizetype seen = v.app.s.RxText.size();
        timing.Reset();
        timing.marks.clear();
        const int64_t press_us = TimingPort::Us();
        const FlashReport r = velko::RunFlashProcedure(v.app);
        if (r.exit != FlashExit::all_ok) {
            v.app.p.port = &v.port;
            std::fprintf(stderr, "upload_bench: run %d failed; last messages:\n", i);
            const QStringList m = v.Messages();
            for (qsizetype k = std::max<qsizetype>(0, m.size() - 8); k < m.size(); ++k)
                std::fprintf(stderr, "  %s\n", qPrintable(m[k]));
            return false;
        }
        const double pages_ms = double(r.finished_ms - r.sync_ok_ms);
        const double total_ms = double(r.finished_ms) - double(press_us) / 1000.0;
        const double loop_ms = double(r.pages_end_ms - r.pages_start_ms);
        ratios.push_back(pages_ms / bound);
        std::printf(
            "run %d: from Flash to the result %.0f ms (%.3f x its bound); page loop %.0f ms; "
            "Sync OK to result %.0f ms, ratio to bound %.3f (to board floor %.3f)\n",
            i, total_ms, total_ms / whole_bound, loop_ms, pages_ms, pages_ms / bound,
            pages_ms / floor_ms);
        std::printf(
            "       board (wire, page writes, pty) %.0f ms; host from reply to next command "
            "%.0f ms over %lld exchanges (after PROG_PAGE %.0f, after others %.0f, "
            "longest %.2f ms); inside port calls %.0f ms\n",
            timing.board_us / 1000.0, timing.host_us / 1000.0, (long long)timing.exchanges,
            timing.after_page_us / 1000.0, timing.after_other_us / 1000.0,
            timing.max_gap_us / 1000.0, timing.call_us / 1000.0);
        PrintPhases(PhasesOf(timing.marks, press_us), baud);
        // Velko's own summary covers the page loop alone, from the first
        // LOAD_ADDRESS to the last page's reply.
        const QStringList said = v.Messages();
        std::printf("       after the last page %.0f ms; the summary line: %s\n",
                    double(r.finished_ms - r.pages_end_ms),
                    said.isEmpty() ? "" : qPrintable(said.last()));
        std::fflush(stdout);
        if (i < runs && !v.WaitForReceived("Velko demo board ready", kGreetingMs, seen)) {
            v.app.p.port = &v.port;
            std::fprintf(stderr, "upload_bench: the uploaded sketch did not greet\n");
            return false;
        }
    }
    v.app.p.port = &v.port;
    std::sort(ratios.begin(), ratios.end());
    median = ratios[ratios.size() / 2];
    return true;
}

int Run(int runs) {
    const Board boards[] = {
        {"bootloader at 115200", {}, 115200},
        {"bootloader at 57600, the open port moved to that rate and back",
         {"--bootloader-baud", "57600"},
         57600},
    };
    std::printf("upload_bench: the virtual Nano, in real time\n");
    double median = 0, ignored = 0;
    if (!RunOn(boards[0], runs, median)) return 1;
    if (!RunOn(boards[1], 1, ignored)) return 1;
    std::printf("\nmedian ratio at 115200 %.3f (goal <= 1.050): %s\n", median,
                median <= 1.05 ? "met" : "MISSED");
    return 0;
}

#else

int Run(int) {
    std::printf("upload_bench: the virtual board is not built (needs simavr and avr-gcc)\n");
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
