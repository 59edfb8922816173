// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "platform/byte_ring.h"

namespace velko {

// 0.8 s of a 20 MB/s flood, over a minute at 2 Mbaud: the window may be busy
// (a paint, a dialog, an upload's exchange) without the sender being held back.
constexpr size_t kReceiveQueueBytes = size_t(16) << 20;

// Moves a tty's input into a queue of its own as it arrives, on a thread of its
// own: the kernel's small input queue never fills between the program's reads,
// and a hang-up finds nothing left in the kernel to throw away. Bytes are served
// in order from the queue first, then straight from the kernel. A full queue
// stops the reading (the sender is held back); nothing is ever dropped.
class PortReader {
public:
    explicit PortReader(size_t queue_bytes = kReceiveQueueBytes) : queue_(queue_bytes) {}
    ~PortReader() { stop(); }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Starts reading 'fd' (not owned); 0 or the errno that kept it from starting.
    int start(int fd);
    // Returns once the thread has ended; what was queued is gone with the port.
    void stop();

    // Bytes ready to take: queued plus the kernel's; -1 with 'err' when nothing
    // is queued and the kernel's count fails.
    int waiting(int& err);
    // Up to into.size() bytes, never waiting; -1 with 'err' when nothing was
    // queued and the kernel's read failed.
    int take(std::span<uint8_t> into, int& err);
    // Waits up to timeout_ms until a byte can be taken; true when one can.
    bool wait_for_input(int timeout_ms);
    // The kernel reported hang-up or a read error, and every byte that came
    // before it has been taken; 'err' then holds why.
    bool ended(int& err);
    // What the thread calls each time it has queued bytes, holding the queue's
    // lock: it must be quick and must not call the reader. None: nothing is called.
    void set_notice(std::function<void()> notice);

private:
    void run();
    // Reads what the kernel has into the queue; false when the input ended.
    bool fill(bool hung_up);

    ByteRing queue_;
    std::mutex mutex_;  // guards the queue, ended_, stop_, notice_ and every read of fd_
    std::condition_variable arrived_;  // bytes queued or the input ended
    std::condition_variable room_;     // room in a full queue, or stop
    std::thread thread_;
    int fd_ = -1;
    int wake_ = -1;  // eventfd that ends the thread's poll
    bool stop_ = false;
    bool ended_ = false;
    int end_errno_ = 0;
    std::function<void()> notice_;
};

}  // namespace velko
