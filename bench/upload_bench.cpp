// Upload of the 30,720-byte demo image (240 pages of 128 bytes) at 115200 baud
// through the flash procedure to the virtual Nano, in real time. Prints the
// page phase (from "Flash: Sync OK" to the result message) against the least
// that work can take on the wire and in the flash, and the whole time from
// pressing Flash. A plain program: one upload takes seconds, and its phases
// matter more than a loop's statistics.
//
//   upload_bench [RUNS]   (default 3)

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

constexpr int64_t kBaud = 115200;
constexpr double kBitsPerChar = 10;  // start, 8 data, stop
constexpr int64_t kPages = 240;
constexpr int64_t kPageBytes = 128;
// The ATmega328P's self-programmed page write (tWD_FLASH), as the board models it.
constexpr double kPageWriteMs = 4.5;
// Pages from 0x7000 lie in the no-read-while-write section: the CPU halts
// for their erase too, which the board models (another tWD_FLASH each).
constexpr int64_t kNrwwPages = (kPages * kPageBytes - 0x7000) / kPageBytes;
constexpr int kGreetingMs = 15000;

// Characters on the wire from "Sync OK" to the end, both ways: SET_DEVICE,
// ENTER_PROGMODE, READ_SIGN, then per page LOAD_ADDRESS and PROG_PAGE, then
// LEAVE_PROGMODE; every reply is INSYNC ... OK.
int64_t WireChars() {
    const int64_t out = 22 + 2 + 2 + kPages * (4 + 4 + kPageBytes + 1) + 2;
    const int64_t in = 2 + 2 + 5 + kPages * (2 + 2) + 2;
    return out + in;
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
    bool set_dtr(bool on) override { return in_.set_dtr(on); }
    bool hung_up() override { return in_.hung_up(); }
    int last_error() const override { return in_.last_error(); }

    void Reset() { *this = TimingPort(in_); }
    TimingPort& operator=(const TimingPort& o) {
        active = o.active, last_was_write = o.last_was_write;
        last_us = o.last_us, board_us = o.board_us, host_us = o.host_us, call_us = o.call_us;
        after_page_us = o.after_page_us, after_other_us = o.after_other_us;
        max_gap_us = o.max_gap_us, last_cmd = o.last_cmd;
        exchanges = o.exchanges;
        return *this;
    }

    bool active = false;
    bool last_was_write = false;
    int64_t last_us = 0, board_us = 0, host_us = 0, call_us = 0, exchanges = 0;
    int64_t after_page_us = 0, after_other_us = 0, max_gap_us = 0;
    uint8_t last_cmd = 0;

private:
    static int64_t Us() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    template <typename F>
    int Timed(int64_t& into, F f) {
        const int64_t t0 = Us();
        const int r = f();
        if (active) into += Us() - t0;
        return r;
    }
    velko::SerialPort& in_;
};

double LowerBoundMs() {
    return double(WireChars()) * kBitsPerChar * 1000.0 / double(kBaud) + kPages * kPageWriteMs;
}

int Run(int runs) {
    VelkoOnBoard v;
    std::string error;
    if (!v.Start({}, error)) {
        std::fprintf(stderr, "upload_bench: %s\n", error.c_str());
        return 1;
    }
    if (!v.WaitForReceived("Velko demo board ready", kGreetingMs)) {
        std::fprintf(stderr, "upload_bench: the board did not greet\n");
        return 1;
    }
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    TimingPort timing(v.port);
    v.app.p.port = &timing;
    const double bound = LowerBoundMs();
    std::printf("upload_bench: %lld-byte image, %lld pages of %lld, %lld baud, virtual Nano\n",
                (long long)(kPages * kPageBytes), (long long)kPages, (long long)kPageBytes,
                (long long)kBaud);
    std::printf(
        "lower bound: %lld chars x %.0f bits at %lld baud + %lld page writes x %.1f ms "
        "= %.0f ms\n",
        (long long)WireChars(), kBitsPerChar, (long long)kBaud, (long long)kPages, kPageWriteMs,
        bound);
    const double floor_ms = bound + kNrwwPages * kPageWriteMs;
    std::printf(
        "board floor: the bound + %lld erases in the no-read-while-write section = %.0f "
        "ms\n",
        (long long)kNrwwPages, floor_ms);
    std::vector<double> ratios;
    for (int i = 1; i <= runs; ++i) {
        const qsizetype seen = v.app.s.RxText.size();
        timing.Reset();
        const FlashReport r = velko::RunFlashProcedure(v.app);
        if (r.exit != FlashExit::all_ok) {
            v.app.p.port = &v.port;
            std::fprintf(stderr, "upload_bench: run %d failed; last messages:\n", i);
            const QStringList m = v.Messages();
            for (qsizetype k = std::max<qsizetype>(0, m.size() - 8); k < m.size(); ++k)
                std::fprintf(stderr, "  %s\n", qPrintable(m[k]));
            return 1;
        }
        const double pages_ms = double(r.finished_ms - r.sync_ok_ms);
        const double total_ms = double(r.finished_ms - r.started_ms);
        ratios.push_back(pages_ms / bound);
        std::printf(
            "run %d: Sync OK to result %.0f ms, ratio to bound %.3f (to board floor "
            "%.3f), from Flash %.0f ms\n",
            i, pages_ms, pages_ms / bound, pages_ms / floor_ms, total_ms);
        std::printf(
            "       board (wire, page writes, pty) %.0f ms; host from reply to next command "
            "%.0f ms over %lld exchanges (after PROG_PAGE %.0f, after others %.0f, "
            "longest %.2f ms); inside port calls %.0f ms\n",
            timing.board_us / 1000.0, timing.host_us / 1000.0, (long long)timing.exchanges,
            timing.after_page_us / 1000.0, timing.after_other_us / 1000.0,
            timing.max_gap_us / 1000.0, timing.call_us / 1000.0);
        // Velko's own summary covers the page loop alone, from the first
        // LOAD_ADDRESS to the last page's reply.
        const QStringList said = v.Messages();
        std::printf("       page loop %lld ms; the summary line: %s\n",
                    (long long)(r.pages_end_ms - r.pages_start_ms),
                    said.isEmpty() ? "" : qPrintable(said.last()));
        std::fflush(stdout);
        if (i < runs && !v.WaitForReceived("Velko demo board ready", kGreetingMs, seen)) {
            v.app.p.port = &v.port;
            std::fprintf(stderr, "upload_bench: the uploaded sketch did not greet\n");
            return 1;
        }
    }
    v.app.p.port = &v.port;
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("median ratio %.3f (goal <= 1.050): %s\n", median,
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velko::RegisterFontSubstitutions();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    return Run(runs);
}
