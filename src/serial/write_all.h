#pragma once

#include <cstdint>
#include <span>

#include "app/app.h"

namespace velko {

enum class WriteAllStatus {
    ok,         // every byte was taken by the driver
    not_open,   // COM n is not the open port
    failed,     // the driver refused with an error (see error)
    timed_out,  // the driver stopped taking bytes before the deadline
};

struct WriteAllResult {
    WriteAllStatus status = WriteAllStatus::ok;
    int64_t written = 0;  // bytes the driver took, also on failure
    int error = 0;        // errno when status is failed
};

// Time to allow for 'bytes' at 'baud' (10 bits per byte on the wire): twice
// the wire time, so a slow driver or a short flow stall is tolerated, plus one
// second for USB adapters that hold back their first packet.
int64_t WireTimeoutMs(int64_t bytes, int64_t baud);

// Writes all of 'bytes' to COM n, waiting for the driver to take more until
// 'timeout_ms' has passed on app.p.clock. Never spins: between attempts it
// waits on the port.
WriteAllResult WriteAll(App& app, int64_t n, std::span<const uint8_t> bytes, int64_t timeout_ms);

}  // namespace velko
