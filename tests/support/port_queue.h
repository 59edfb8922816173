// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/ioctl.h>

#include <chrono>
#include <thread>

#include "platform/serial_port.h"

// True once 'count' bytes wait at 'port' and none of them is still in the
// kernel: they all sit in the port's own queue, where a hang-up cannot reach
// them. The kernel only moves bytes on into that queue, so the second look
// cannot miss one going back.
inline bool AllInPortQueue(velko::SerialPort& port, int count) {
    if (port.bytes_waiting() != count) return false;
    int in_kernel = -1;
    return ::ioctl(port.descriptor(), FIONREAD, &in_kernel) == 0 && in_kernel == 0;
}

// Looks at 'done' until it holds or a generous safety bound passed; done().
// The bound is never what a passing test waits for.
template <class Done>
bool EventuallyTrue(Done done, int bound_ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
