// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace velko {

enum class WriteAllStatus {
    ok,         // every byte was taken by the driver
    not_open,   // the port is not open
    failed,     // the driver refused with an error (see error)
    timed_out,  // the driver stopped taking bytes before the deadline
    // Ends of a queued line that the program chose (see WriteQueue::Drop).
    closed,         // the port was closed: COM button, lost device, shutdown
    rate_switched,  // the port moved to another rate
    board_reset,    // DTR pulsed: the board restarts into its bootloader
};

struct WriteAllResult {
    WriteAllStatus status = WriteAllStatus::ok;
    int64_t written = 0;  // bytes the driver took, also on failure
    int error = 0;        // errno when status is failed
};

// One write to 'port' of what the driver takes now: status ok with put 0
// when it is full, failed with the errno, or not_open.
struct WriteStep {
    WriteAllStatus status = WriteAllStatus::ok;
    int put = 0;
    int error = 0;
};
WriteStep WriteOnce(SerialPort& port, std::span<const uint8_t> bytes);

// Time to allow for 'bytes' at 'baud' (10 bits per byte on the wire): twice
// the wire time, so a slow driver or a short flow stall is tolerated, plus one
// second for USB adapters that hold back their first packet.
int64_t WireTimeoutMs(int64_t bytes, int64_t baud);

// Writes all of 'bytes' to 'port', waiting for the driver to take more until
// 'timeout_ms' has passed on 'clock'. Never spins: between attempts it waits
// on the port.
[[nodiscard]] WriteAllResult WriteAll(SerialPort& port, Clock& clock,
                                      std::span<const uint8_t> bytes, int64_t timeout_ms);

}  // namespace velko
