// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The virtual Arduino Nano: an ATmega328P at 16 MHz running its bootloader and
// application in real time, its USART wired through a serial adapter to a
// pseudo-terminal.

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mcu.h"
#include "modem_lines.h"
#include "pty_link.h"
#include "serial_line.h"
#include "usart.h"

namespace velko::board {

constexpr uint32_t kClockHz = 16000000;  // the Nano's crystal

struct BoardOptions {
    std::string bootloader_hex;  // empty: no bootloader, reset starts the application
    std::string app_hex;         // empty: the application area stays erased
    std::string dump_path;       // where the flash goes at exit and on request
    std::string link_path;       // a symlink to the pty, kept while the board runs
    bool mute = false;           // nothing the board sends reaches the host
    int stop_after_pages = -1;   // hang at the page write after this many, per reset
    int drop_page = -1;          // this page (byte address / 128) is never written
    bool verbose = false;        // resets and overruns on stderr
    bool report_resets = false;  // a report line for each reset from outside
};

class Board {
public:
    explicit Board(BoardOptions options);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Makes the part, loads the images and opens the pty. Error text on failure.
    std::string start();
    const std::string& pty_path() const { return pty_.slave_path(); }

    // Runs in real time until 'stop' is set; a set 'dump' writes the flash and is
    // cleared. 'announce' gets one line per finished dump.
    void run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& dump,
             const std::function<void(const std::string&)>& announce);

    // Writes the flash to the dump path; empty on success, else the error.
    std::string dump_flash();

private:
    // A character on its way from the host, sent at the host's line settings.
    struct HostChar {
        uint8_t value;
        uint64_t end;     // cycle at which its stop bit has arrived
        bool after_idle;  // the line was idle for at least a character before it
        HostLine line;
    };

    static uint8_t UsartRead(void* ctx, uint16_t addr);
    static void UsartWrite(void* ctx, uint16_t addr, uint8_t value);
    static void AfterReset(void* ctx);
    static int PageWrite(void* ctx, uint16_t page);

    uint64_t real_cycles() const;
    void reset(uint8_t cause, const char* why);
    void look_at_host();
    void take_modem_requests();
    bool application_running() const;
    void take_host_input(uint64_t now);
    void simulate(uint64_t until);
    void process_due();
    void deliver(const HostChar& c);
    void send_to_host(const SentChar& c);
    void sync_interrupts();
    void flush_output();
    void wait_for_work(uint64_t target);
    void log(const std::string& text) const;

    BoardOptions options_;
    velko_mcu* mcu_ = nullptr;
    Usart usart_;
    PtyLink pty_;
    ModemLines modem_;
    std::function<void(const std::string&)> announce_;
    HostLine host_line_;

    int64_t start_ns_ = 0;
    std::deque<HostChar> from_host_;
    uint64_t host_line_free_at_ = 0;  // when the host's transmitter is idle again
    uint8_t previous_value_ = 0;
    bool previous_after_idle_ = false;
    std::vector<uint8_t> to_host_;
    std::vector<SentChar> sent_;
    int pages_since_reset_ = 0;
    uint64_t reported_overruns_ = 0;
};

}  // namespace velko::board
