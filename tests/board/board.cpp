// SPDX-License-Identifier: GPL-3.0-or-later
#include "board.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "flash_file.h"

namespace velko::board {
namespace {

constexpr uint8_t kHighFuseNoBoot = 0xDF;  // BOOTRST unprogrammed: reset at 0
constexpr uint8_t kGetSync = 0x30;
constexpr uint8_t kCrcEop = 0x20;
// Simulated time may trail real time by this much before the board gives up
// catching up (a stalled host, a debugger); beyond it the board runs on from now.
constexpr uint64_t kMaxLagCycles = kClockHz / 20;
// The longest the loop sleeps between looks at the pty and the clock.
constexpr int64_t kSliceNs = 500'000;
// A USB serial adapter buffers a few kilobytes towards a host that does not read;
// beyond that it drops, and so does the board.
constexpr size_t kToHostLimit = 64 * 1024;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool SameRate(double a, double b) {
    return a > 0 && b > 0 && std::fabs(a / b - 1.0) < 0.01;
}

bool SameFormat(const FrameFormat& a, const FrameFormat& b) {
    return a.data_bits == b.data_bits && a.parity == b.parity && a.stop_bits == b.stop_bits;
}

// The high fuse of a Nano whose bootloader starts at byte 'lowest': reset into
// the smallest boot section that holds it (0xDE, 512 bytes, for optiboot; 0xDA,
// 2 KiB, for the older bootloader at 0x7800).
uint8_t HighFuseFor(uint32_t lowest) {
    uint8_t bootsz = 3;  // BOOTSZ1:0 = 11, the 512-byte section
    for (uint32_t bytes = 512; bootsz > 0 && lowest < VELKO_FLASH_SIZE - bytes; bytes *= 2)
        --bootsz;
    return static_cast<uint8_t>(0xD8 | bootsz << 1);
}

}  // namespace

Board::Board(BoardOptions options) : options_(std::move(options)) {}

Board::~Board() {
    velko_mcu_destroy(mcu_);
}

std::string Board::start() {
    velko_mcu_hooks hooks{};
    hooks.ctx = this;
    hooks.usart_read = &Board::UsartRead;
    hooks.usart_write = &Board::UsartWrite;
    hooks.after_reset = &Board::AfterReset;
    hooks.page_write = &Board::PageWrite;
    const bool with_boot = !options_.bootloader_hex.empty();
    velko_mcu_log_warnings(options_.verbose);
    // The bootloader is read first: where it starts sets the fuses.
    std::vector<uint8_t> image(VELKO_FLASH_SIZE, 0xFF);
    uint8_t high_fuse = kHighFuseNoBoot;
    uint32_t boot_lowest = 0;
    if (with_boot) {
        LoadResult r = LoadHexFile(options_.bootloader_hex, image);
        if (!r.ok) return "bootloader: " + r.error;
        boot_lowest = r.lowest;
        high_fuse = HighFuseFor(boot_lowest);
    }
    mcu_ = velko_mcu_create(kClockHz, high_fuse, &hooks);
    if (!mcu_) return "simavr cannot make an ATmega328P";
    std::span<uint8_t> flash(velko_mcu_flash(mcu_), VELKO_FLASH_SIZE);
    std::copy(image.begin(), image.end(), flash.begin());
    if (with_boot && boot_lowest < velko_mcu_reset_vector(mcu_))
        return "bootloader: " + options_.bootloader_hex + " reaches below the boot section";
    if (!options_.app_hex.empty()) {
        LoadResult r = LoadHexFile(options_.app_hex, flash);
        if (!r.ok) return "application: " + r.error;
        if (with_boot && r.highest > velko_mcu_reset_vector(mcu_))
            return "application: " + options_.app_hex + " overlaps the boot section";
    }
    std::string error;
    if (!pty_.open(error)) return error;
    error = modem_.listen(pty_.number());
    if (!error.empty()) return error;
    if (!options_.link_path.empty() && !pty_.make_link(options_.link_path, error)) return error;
    // Power-on: the bootloader sees PORF and hands over to the application.
    reset(VELKO_PORF, "power-on");
    return {};
}

uint64_t Board::real_cycles() const {
    const int64_t ns = MonotonicNs() - start_ns_;
    // Whole megahertz: ns * MHz / 1000 stays far from overflow for centuries.
    return static_cast<uint64_t>(ns) * (kClockHz / 1'000'000) / 1000;
}

void Board::log(const std::string& text) const {
    if (options_.verbose) std::fprintf(stderr, "velko-board: %s\n", text.c_str());
}

void Board::reset(uint8_t cause, const char* why) {
    log(std::string("reset: ") + why);
    if (options_.report_resets && announce_) announce_(std::string("reset: ") + why);
    velko_mcu_reset(mcu_, cause);
}

void Board::look_at_host() {
    switch (pty_.poll_slave()) {
        case PtyLink::Change::kOpened:
            host_line_ = pty_.host_line();
            from_host_.clear();
            host_line_free_at_ = 0;
            previous_after_idle_ = false;
            modem_.host_opened();
            // Opening the port raises DTR on a real adapter, which resets the Nano.
            reset(VELKO_EXTRF, "port opened");
            break;
        case PtyLink::Change::kClosed:
            to_host_.clear();
            modem_.host_closed();
            break;
        case PtyLink::Change::kNone:
            break;
    }
}

void Board::take_modem_requests() {
    ModemLines::Request request;
    while (modem_.next(request)) {
        // The host opened its side before it could set a line on it: take in
        // that open first, or its raising of DTR would undo the request.
        look_at_host();
        // DTR reaches RESET through a capacitor: only its rise resets.
        if (modem_.apply(request)) reset(VELKO_EXTRF, "DTR raised");
        modem_.answer(request);
    }
}

bool Board::application_running() const {
    const uint32_t boot = velko_mcu_reset_vector(mcu_);
    return boot == 0 || velko_mcu_pc(mcu_) < boot;
}

uint8_t Board::UsartRead(void* ctx, uint16_t addr) {
    auto* self = static_cast<Board*>(ctx);
    uint8_t v = self->usart_.read(addr, velko_mcu_now(self->mcu_));
    if (addr == kUdr0) self->sync_interrupts();
    return v;
}

void Board::UsartWrite(void* ctx, uint16_t addr, uint8_t value) {
    auto* self = static_cast<Board*>(ctx);
    self->usart_.write(addr, value, velko_mcu_now(self->mcu_));
    self->sync_interrupts();
}

void Board::AfterReset(void* ctx) {
    auto* self = static_cast<Board*>(ctx);
    self->usart_.reset();
    self->pages_since_reset_ = 0;
    self->sync_interrupts();
}

int Board::PageWrite(void* ctx, uint16_t page) {
    auto* self = static_cast<Board*>(ctx);
    if (self->options_.stop_after_pages >= 0 &&
        self->pages_since_reset_ >= self->options_.stop_after_pages) {
        char text[96];
        std::snprintf(text, sizeof text, "hanging at the page write to 0x%04X, as asked", page);
        self->log(text);
        return VELKO_PAGE_HANG;
    }
    ++self->pages_since_reset_;
    if (page / VELKO_PAGE_SIZE == self->options_.drop_page) {
        char text[96];
        std::snprintf(text, sizeof text, "dropping the page write to 0x%04X, as asked", page);
        self->log(text);
        return VELKO_PAGE_DROP;
    }
    return VELKO_PAGE_WRITE;
}

void Board::sync_interrupts() {
    if (velko_mcu_take_tx_vector(mcu_)) usart_.clear_tx_complete();
    const uint8_t b = usart_.control_b();
    velko_mcu_usart_irq(mcu_, VELKO_USART_RX, usart_.rx_complete(), (b & kRxcie) != 0);
    velko_mcu_usart_irq(mcu_, VELKO_USART_UDRE, usart_.data_register_empty(), (b & kUdrie) != 0);
    velko_mcu_usart_irq(mcu_, VELKO_USART_TX, usart_.tx_complete(), (b & kTxcie) != 0);
}

void Board::take_host_input(uint64_t now) {
    uint8_t buf[4096];
    for (;;) {
        size_t n = pty_.read(buf);
        if (n == 0) break;
        // The host's characters go out at the rate it set last, one after another.
        const uint64_t frame = FrameCycles(kClockHz, host_line_.baud, host_line_.format);
        for (size_t i = 0; i < n; ++i) {
            const uint64_t begin = std::max(now, host_line_free_at_);
            HostChar c{buf[i], begin + frame, begin >= host_line_free_at_ + frame, host_line_};
            host_line_free_at_ = c.end;
            from_host_.push_back(c);
        }
    }
}

void Board::deliver(const HostChar& c) {
    const bool sync_request = c.value == kCrcEop && previous_value_ == kGetSync &&
                              previous_after_idle_ && application_running();
    previous_value_ = c.value;
    previous_after_idle_ = c.after_idle;
    if (sync_request && !modem_.attached()) {
        // A host without the cable has no DTR to pulse; its sync request is its
        // wish for the bootloader, so the board resets as the pulse would have.
        reset(VELKO_EXTRF, "sync request while the application runs");
        return;
    }
    if (c.line.baud <= 0) return;
    const double board_baud = usart_.baud(kClockHz);
    const FrameFormat board_format = usart_.format();
    if (SameRate(c.line.baud, board_baud) && SameFormat(c.line.format, board_format)) {
        usart_.receive({c.value, false});
    } else {
        for (const ReceivedChar& rc :
             Resample(c.value, c.line.baud, board_baud, c.line.format, board_format))
            usart_.receive(rc);
    }
    if (usart_.overruns() != reported_overruns_) {
        reported_overruns_ = usart_.overruns();
        log("receiver overrun, " + std::to_string(reported_overruns_) + " characters lost so far");
    }
    sync_interrupts();
}

void Board::send_to_host(const SentChar& c) {
    if (options_.mute || !pty_.slave_open()) return;
    const HostLine line = host_line_;
    if (line.baud <= 0) return;
    auto put = [&](uint8_t v) {
        if (to_host_.size() < kToHostLimit) to_host_.push_back(v);
    };
    const double board_baud = usart_.baud(kClockHz);
    if (SameRate(line.baud, board_baud) && SameFormat(line.format, usart_.format())) {
        put(c.value);
        return;
    }
    for (const ReceivedChar& rc :
         Resample(c.value, board_baud, line.baud, usart_.format(), line.format)) {
        // A serial driver hands a character with a framing error on as NUL.
        if (rc.framing_error) {
            if (!line.ignore_errors) put(0);
        } else {
            put(rc.value);
        }
    }
}

void Board::process_due() {
    const uint64_t now = velko_mcu_now(mcu_);
    while (!from_host_.empty() && from_host_.front().end <= now) {
        HostChar c = from_host_.front();
        from_host_.pop_front();
        deliver(c);
    }
    sent_.clear();
    usart_.advance(now, sent_);
    for (const SentChar& c : sent_) send_to_host(c);
    sync_interrupts();
}

void Board::simulate(uint64_t until) {
    while (velko_mcu_now(mcu_) < until) {
        uint64_t next = until;
        if (auto e = usart_.next_event()) next = std::min(next, *e);
        if (!from_host_.empty()) next = std::min(next, from_host_.front().end);
        if (next > velko_mcu_now(mcu_)) velko_mcu_run_until(mcu_, next);
        process_due();
    }
}

void Board::flush_output() {
    if (to_host_.empty()) return;
    if (!pty_.slave_open()) {
        to_host_.clear();
        return;
    }
    size_t n = pty_.write(to_host_);
    to_host_.erase(to_host_.begin(), to_host_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Board::wait_for_work(uint64_t target) {
    // Sleep until the next known event is due, a slice at most, or until the
    // host writes.
    uint64_t wake = target + kClockHz / (1'000'000'000 / kSliceNs);
    if (auto e = usart_.next_event()) wake = std::min(wake, *e);
    if (!from_host_.empty()) wake = std::min(wake, from_host_.front().end);
    const uint64_t now = real_cycles();
    if (wake <= now) return;
    const int64_t ns = static_cast<int64_t>((wake - now) * 1'000'000'000 / kClockHz);
    timespec ts{ns / 1'000'000'000, ns % 1'000'000'000};
    // While no slave is open the master reports hang-up at once, so only wait on
    // it while the host is there.
    pollfd p[3] = {
        {pty_.watch_fd(), POLLIN, 0}, {modem_.fd(), POLLIN, 0}, {pty_.master_fd(), POLLIN, 0}};
    if (!to_host_.empty()) p[2].events |= POLLOUT;
    ppoll(p, pty_.slave_open() ? 3 : 2, &ts, nullptr);
}

void Board::run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& dump,
                const std::function<void(const std::string&)>& announce) {
    announce_ = announce;
    start_ns_ =
        MonotonicNs() - static_cast<int64_t>(velko_mcu_now(mcu_) * 1'000'000'000 / kClockHz);
    while (!stop) {
        if (dump) {
            dump = 0;
            std::string error = dump_flash();
            if (error.empty())
                announce("flash dumped to " + options_.dump_path);
            else
                std::fprintf(stderr, "velko-board: %s\n", error.c_str());
        }
        uint64_t target = real_cycles();
        const uint64_t now = velko_mcu_now(mcu_);
        if (target > now + kMaxLagCycles) {
            start_ns_ +=
                static_cast<int64_t>((target - now - kMaxLagCycles) * 1'000'000'000 / kClockHz);
            target = now + kMaxLagCycles;
        }
        look_at_host();
        take_modem_requests();
        // Read even after the host closed its side: what it wrote before the
        // close was already on its way down the wire.
        host_line_ = pty_.host_line();
        take_host_input(std::max(now, target));
        simulate(target);
        flush_output();
        wait_for_work(target);
    }
}

std::string Board::dump_flash() {
    if (options_.dump_path.empty()) return "no dump path given (--dump)";
    return WriteFlashDump(options_.dump_path,
                          std::span<const uint8_t>(velko_mcu_flash(mcu_), VELKO_FLASH_SIZE));
}

}  // namespace velko::board
