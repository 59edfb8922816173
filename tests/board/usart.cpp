// SPDX-License-Identifier: GPL-3.0-or-later
#include "usart.h"

namespace velko::board {

void Usart::reset() {
    ucsra_bits_ = 0;
    ucsrb_ = 0;
    ucsrc_ = 0x06;  // asynchronous, 8 data bits, no parity, 1 stop bit
    ubrr_ = 0;
    last_read_ = 0;
    fifo_.clear();
    rx_shift_.reset();
    tx_buffer_.reset();
    tx_shift_.reset();  // a character cut off by reset never completes
    txc_ = false;
}

uint8_t Usart::status_a() const {
    uint8_t v = ucsra_bits_;
    if (!fifo_.empty()) {
        v |= kRxc;
        if (fifo_.front().fe) v |= kFe;
        if (fifo_.front().dor) v |= kDor;
    }
    if (txc_) v |= kTxc;
    if (!tx_buffer_) v |= kUdre;
    return v;
}

uint8_t Usart::read(uint16_t addr, uint64_t /*now*/) {
    switch (addr) {
        case kUdr0:
            if (!fifo_.empty()) {
                last_read_ = fifo_.front().value;
                fifo_.pop_front();
                if (rx_shift_) {
                    fifo_.push_back(*rx_shift_);
                    rx_shift_.reset();
                }
            }
            return last_read_;
        case kUcsr0a:
            return status_a();
        case kUcsr0b:
            return ucsrb_ & ~0x02;  // RXB8: ninth bits are not modelled
        case kUcsr0c:
            return ucsrc_;
        case kUbrr0l:
            return static_cast<uint8_t>(ubrr_ & 0xFF);
        case kUbrr0h:
            return static_cast<uint8_t>(ubrr_ >> 8);
        default:
            return 0;
    }
}

void Usart::write(uint16_t addr, uint8_t value, uint64_t now) {
    switch (addr) {
        case kUdr0:
            // The datasheet ignores writes while TXEN is off or the buffer is full.
            if (!(ucsrb_ & kTxen) || tx_buffer_) return;
            if (!tx_shift_)
                start_shift(value, now);
            else
                tx_buffer_ = value;
            return;
        case kUcsr0a:
            if (value & kTxc) txc_ = false;  // TXC clears by writing a one to it
            ucsra_bits_ = value & (kU2x | kMpcm);
            return;
        case kUcsr0b:
            if ((ucsrb_ & kRxen) && !(value & kRxen)) {
                // Turning the receiver off flushes its buffer.
                fifo_.clear();
                rx_shift_.reset();
            }
            ucsrb_ = value & ~0x02;
            return;
        case kUcsr0c:
            ucsrc_ = value;
            return;
        case kUbrr0l:
            ubrr_ = static_cast<uint16_t>((ubrr_ & 0x0F00) | value);
            return;
        case kUbrr0h:
            ubrr_ = static_cast<uint16_t>(((value & 0x0F) << 8) | (ubrr_ & 0xFF));
            return;
        default:
            return;
    }
}

void Usart::receive(const ReceivedChar& c) {
    if (!receiver_enabled()) return;
    RxEntry entry{c.value, c.framing_error, false};
    if (fifo_.size() < 2 && !rx_shift_) {
        fifo_.push_back(entry);
        return;
    }
    if (rx_shift_) {
        // FIFO full and a character already waiting in the shift register: the
        // new start bit overwrites it.
        ++overruns_;
        entry.dor = true;
    }
    rx_shift_ = entry;
}

void Usart::start_shift(uint8_t value, uint64_t at) {
    tx_shift_ = value;
    tx_shift_end_ = at + frame_cycles();
}

void Usart::advance(uint64_t now, std::vector<SentChar>& sent) {
    while (tx_shift_ && tx_shift_end_ <= now) {
        sent.push_back({*tx_shift_, tx_shift_end_});
        if (tx_buffer_) {
            // The next character follows at once, its start bit after the stop bit.
            uint8_t next = *tx_buffer_;
            tx_buffer_.reset();
            start_shift(next, tx_shift_end_);
        } else {
            tx_shift_.reset();
            txc_ = true;
        }
    }
}

std::optional<uint64_t> Usart::next_event() const {
    if (tx_shift_) return tx_shift_end_;
    return std::nullopt;
}

double Usart::baud(uint64_t clock_hz) const {
    const int divider = (ucsra_bits_ & kU2x) ? 8 : 16;
    return static_cast<double>(clock_hz) / (divider * (ubrr_ + 1.0));
}

FrameFormat Usart::format() const {
    FrameFormat f;
    const int ucsz = ((ucsrc_ >> 1) & 0x03) | ((ucsrb_ & kUcsz2) ? 0x04 : 0);
    static constexpr int kDataBits[8] = {5, 6, 7, 8, 8, 8, 8, 9};
    f.data_bits = kDataBits[ucsz];
    f.parity = (ucsrc_ & 0x20) != 0;        // UPM01
    f.stop_bits = (ucsrc_ & 0x08) ? 2 : 1;  // USBS0
    return f;
}

uint64_t Usart::frame_cycles() const {
    const uint64_t divider = (ucsra_bits_ & kU2x) ? 8 : 16;
    return static_cast<uint64_t>(format().bits()) * divider * (ubrr_ + 1u);
}

}  // namespace velko::board
