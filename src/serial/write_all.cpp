// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/write_all.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "serial/serial_ops.h"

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

WriteStep WriteOnce(App& app, int64_t n, std::span<const uint8_t> bytes) {
    WriteStep step;
    app.serial_errno = 0;
    step.put = WriteSerial(app, n, bytes);
    if (step.put > 0) return step;
    if (!IsSerialPortOpen(app, n)) {
        step.status = WriteAllStatus::not_open;
    } else if (!IsTransient(app.serial_errno)) {
        step.status = WriteAllStatus::failed;
        step.error = app.serial_errno;
    }
    return step;
}

WriteAllResult WriteAll(App& app, int64_t n, std::span<const uint8_t> bytes, int64_t timeout_ms) {
    WriteAllResult r;
    if (bytes.empty()) return r;
    if (!IsSerialPortOpen(app, n)) {
        r.status = WriteAllStatus::not_open;
        return r;
    }
    Clock* clock = app.p.clock;
    const int64_t deadline = clock ? clock->now_ms() + timeout_ms : 0;
    bool stalled_after_wait = false;
    while (r.written < int64_t(bytes.size())) {
        const WriteStep step = WriteOnce(app, n, bytes.subspan(size_t(r.written)));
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
        const int64_t left = clock ? deadline - clock->now_ms() : 0;
        if (left <= 0) {
            r.status = WriteAllStatus::timed_out;
            return r;
        }
        // A driver that says "writable" yet takes nothing must not make us spin.
        if (stalled_after_wait) clock->sleep_ms(1);
        stalled_after_wait = app.p.port->wait_writable(int(std::min<int64_t>(left, INT_MAX)));
    }
    return r;
}

}  // namespace velko
