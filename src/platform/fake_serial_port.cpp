// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake_serial_port.h"

#include <algorithm>
#include <cerrno>

namespace velko {

bool FakeSerialPort::open(const std::string& dev, int64_t rate) {
    const bool ok = !open_ && fail_opens <= 0;
    opens.push_back({dev, rate, clock_.now_ms(), ok});
    if (!ok) {
        if (fail_opens > 0) --fail_opens;
        last_error_ = open_ ? EBUSY : open_errno;
        return false;
    }
    open_ = true;
    hung_up_ = false;
    device = dev;
    baud = rate;
    return true;
}

void FakeSerialPort::close() {
    if (open_) ++closes;
    open_ = false;
}

bool FakeSerialPort::set_baud(int64_t rate) {
    const bool ok = open_ && fail_set_baud == 0;
    baud_changes.push_back({device, rate, clock_.now_ms(), ok});
    if (!ok) {
        last_error_ = open_ ? fail_set_baud : EBADF;
        return false;
    }
    baud = rate;
    return true;
}

void FakeSerialPort::deliver_due() {
    const int64_t now = clock_.now_ms();
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const auto& bytes = scheduled_.begin()->second;
        input_.insert(input_.end(), bytes.begin(), bytes.end());
        scheduled_.erase(scheduled_.begin());
    }
}

int FakeSerialPort::bytes_waiting() {
    if (!open_) return 0;
    deliver_due();
    if (fail_bytes_waiting) {
        last_error_ = fail_bytes_waiting;
        return -1;
    }
    return int(input_.size());
}

int FakeSerialPort::read(std::span<uint8_t> into) {
    if (!open_) return -1;
    deliver_due();
    const size_t n = std::min(into.size(), input_.size());
    std::copy_n(input_.begin(), n, into.begin());
    input_.erase(input_.begin(), input_.begin() + long(n));
    return int(n);
}

int FakeSerialPort::write(std::span<const uint8_t> bytes) {
    if (!open_) return -1;
    if (fail_writes_errno) {
        last_error_ = fail_writes_errno;
        return -1;
    }
    size_t n = bytes.size();
    if (max_write_chunk >= 0) n = std::min(n, size_t(max_write_chunk));
    const auto taken = bytes.first(n);
    written.insert(written.end(), taken.begin(), taken.end());
    if (on_write) on_write(*this, taken);
    return int(n);
}

bool FakeSerialPort::wait_readable(int timeout_ms) {
    deliver_due();
    if (!input_.empty()) return true;
    const int64_t now = clock_.now_ms();
    // Wakes when the next scheduled byte arrives, as poll() would.
    if (!scheduled_.empty() && scheduled_.begin()->first <= now + timeout_ms) {
        clock_.sleep_ms(scheduled_.begin()->first - now);
        deliver_due();
        return !input_.empty();
    }
    clock_.sleep_ms(timeout_ms);
    deliver_due();
    return !input_.empty();
}

bool FakeSerialPort::wait_writable(int timeout_ms) {
    if (max_write_chunk != 0 && !fail_writes_errno) return true;
    clock_.sleep_ms(timeout_ms);
    return false;
}

bool FakeSerialPort::hung_up() {
    deliver_due();
    return open_ && hung_up_ && input_.empty();
}

bool FakeSerialPort::set_dtr(bool on) {
    if (!open_) return false;
    dtr.push_back({on, clock_.now_ms()});
    if (on_dtr) on_dtr(*this, on);
    return true;
}

// What was due before now arrived before what is fed now.
void FakeSerialPort::feed(std::span<const uint8_t> bytes) {
    deliver_due();
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    if (notice_ && !bytes.empty()) notice_();
}

void FakeSerialPort::feed(const std::string& bytes) {
    feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void FakeSerialPort::feed_at(int64_t at_ms, std::span<const uint8_t> bytes) {
    scheduled_.emplace(at_ms, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace velko
