// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/write_all.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace velko {

namespace {

constexpr int64_t kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr int64_t kSlackMs = 1000;

bool IsTransient(int err) {
    return err == 0 || err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

}  // namespace

int64_t WireTimeoutMs(int64_t bytes, int64_t baud) {
    if (baud <= 0) baud = 1;
    if (bytes < 0) bytes = 0;
    const int64_t wire_ms = (bytes * kBitsPerByte * 1000 + baud - 1) / baud;
    return 2 * wire_ms + kSlackMs;
}

WriteStep WriteOnce(SerialPort& port, std::span<const uint8_t> bytes) {
    WriteStep step;
    const int put = port.is_open() ? port.write(bytes) : 0;
    if (put > 0) {
        step.put = put;
        return step;
    }
    const int error = put < 0 ? port.last_error() : 0;
    if (!port.is_open()) {
        step.status = WriteAllStatus::not_open;
    } else if (!IsTransient(error)) {
        step.status = WriteAllStatus::failed;
        step.error = error;
    }
    return step;
}

WriteAllResult WriteAll(SerialPort& port, Clock& clock, std::span<const uint8_t> bytes,
                        int64_t timeout_ms) {
    WriteAllResult r;
    if (bytes.empty()) return r;
    if (!port.is_open()) {
        r.status = WriteAllStatus::not_open;
        return r;
    }
    const int64_t deadline = clock.now_ms() + timeout_ms;
    bool stalled_after_wait = false;
    while (r.written < int64_t(bytes.size())) {
        const WriteStep step = WriteOnce(port, bytes.subspan(size_t(r.written)));
        if (step.put > 0) {
            r.written += step.put;
            stalled_after_wait = false;
            continue;
        }
        if (step.status != WriteAllStatus::ok) {
            r.status = step.status;
            r.error = step.error;
            return r;
        }
        const int64_t left = deadline - clock.now_ms();
        if (left <= 0) {
            r.status = WriteAllStatus::timed_out;
            return r;
        }
        // A driver that says "writable" yet takes nothing must not make us spin.
        if (stalled_after_wait) clock.sleep_ms(1);
        stalled_after_wait = port.wait_writable(int(std::min<int64_t>(left, INT_MAX)));
    }
    return r;
}

}  // namespace velko
