// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ATmega328P's USART0 as the firmware sees it through its registers: a
// two-character receive FIFO behind a shift register, a transmit buffer in front
// of a shift register, and the status flags with their datasheet meaning. Time
// is the board's cycle count; the model never looks at a clock itself.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "serial_line.h"

namespace velko::board {

// Data-space addresses of the USART0 registers.
enum UsartReg : uint16_t {
    kUcsr0a = 0xC0,
    kUcsr0b = 0xC1,
    kUcsr0c = 0xC2,
    kUbrr0l = 0xC4,
    kUbrr0h = 0xC5,
    kUdr0 = 0xC6,
};

// UCSR0A
constexpr uint8_t kRxc = 1 << 7, kTxc = 1 << 6, kUdre = 1 << 5, kFe = 1 << 4, kDor = 1 << 3,
                  kUpe = 1 << 2, kU2x = 1 << 1, kMpcm = 1 << 0;
// UCSR0B
constexpr uint8_t kRxcie = 1 << 7, kTxcie = 1 << 6, kUdrie = 1 << 5, kRxen = 1 << 4, kTxen = 1 << 3,
                  kUcsz2 = 1 << 2;

struct SentChar {
    uint8_t value;
    uint64_t end_cycle;  // when its last stop bit has left the pin
};

class Usart {
public:
    Usart() { reset(); }

    // Register values after any reset, as the datasheet lists them.
    void reset();

    uint8_t read(uint16_t addr, uint64_t now);
    void write(uint16_t addr, uint8_t value, uint64_t now);

    // A character whose stop bit the receiver has just sampled. Lost when the
    // receiver is off; overruns the FIFO when two wait and the shift register
    // already holds a third.
    void receive(const ReceivedChar& c);

    // Moves the transmitter on to 'now', appending what finished to 'sent'.
    void advance(uint64_t now, std::vector<SentChar>& sent);
    // Cycle at which the transmitter next changes state, if it is busy.
    std::optional<uint64_t> next_event() const;

    // The interrupt conditions, for the glue that raises the CPU's vectors.
    bool rx_complete() const { return !fifo_.empty(); }
    bool data_register_empty() const { return !tx_buffer_; }
    bool tx_complete() const { return txc_; }
    // Taking the TX-complete vector clears its flag, as the hardware does.
    void clear_tx_complete() { txc_ = false; }
    uint8_t control_b() const { return ucsrb_; }

    bool receiver_enabled() const { return (ucsrb_ & kRxen) != 0; }
    double baud(uint64_t clock_hz) const;
    FrameFormat format() const;
    // Cycles one character takes at the configured rate and format.
    uint64_t frame_cycles() const;
    uint64_t overruns() const { return overruns_; }

private:
    struct RxEntry {
        uint8_t value;
        bool fe;
        bool dor;
    };

    uint8_t status_a() const;
    void start_shift(uint8_t value, uint64_t at);

    uint8_t ucsra_bits_ = 0;  // U2X and MPCM, the writable bits of UCSR0A
    uint8_t ucsrb_ = 0;
    uint8_t ucsrc_ = 0;
    uint16_t ubrr_ = 0;
    uint8_t last_read_ = 0;

    std::deque<RxEntry> fifo_;         // at most two characters
    std::optional<RxEntry> rx_shift_;  // the third, complete but not yet in the FIFO
    uint64_t overruns_ = 0;

    std::optional<uint8_t> tx_buffer_;
    std::optional<uint8_t> tx_shift_;
    uint64_t tx_shift_end_ = 0;
    bool txc_ = false;
};

}  // namespace velko::board
