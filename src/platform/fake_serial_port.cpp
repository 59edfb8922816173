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

int FakeSerialPort::bytes_waiting() {
    if (!open_) return 0;
    if (fail_bytes_waiting) {
        last_error_ = fail_bytes_waiting;
        return -1;
    }
    return int(input_.size());
}

int FakeSerialPort::read(std::span<uint8_t> into) {
    if (!open_) return -1;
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
    if (!input_.empty()) return true;
    clock_.sleep_ms(timeout_ms);
    return !input_.empty();
}

bool FakeSerialPort::wait_writable(int timeout_ms) {
    if (max_write_chunk != 0 && !fail_writes_errno) return true;
    clock_.sleep_ms(timeout_ms);
    return false;
}

bool FakeSerialPort::set_dtr(bool on) {
    if (!open_) return false;
    dtr.push_back({on, clock_.now_ms()});
    return true;
}

void FakeSerialPort::feed(std::span<const uint8_t> bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
}

void FakeSerialPort::feed(const std::string& bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
}

}  // namespace velko
