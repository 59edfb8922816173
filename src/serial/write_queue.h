// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "app/app.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "serial/write_all.h"

class QSocketNotifier;

namespace velko {

// Lines on their way to the open port, written in the background of the event
// loop: each time the driver has room (the port's writable notification) and
// at each tick, the head line gets what the driver takes. A line must be out
// within its time-out, counted from when it reaches the head; when one ends
// short, every line behind it ends with it, so one report covers them all.
class WriteQueue {
public:
    // Lines behind the one going out, and their bytes: two full input lines,
    // or a handful typed while a long one goes out.
    static constexpr int64_t kMaxWaitingLines = 16;
    static constexpr int64_t kMaxWaitingBytes = 2 << 20;

    // Who queued a line: a line sent from the input line or a sequence, or a
    // piece of a file that goes out piece by piece.
    enum class Origin { line, file };

    struct Shortfall {
        WriteAllResult head;     // the line that was going out: why it ended, bytes taken
        int64_t head_bytes = 0;  // its length
        Origin head_origin = Origin::line;
        int64_t lines_dropped = 0;  // lines behind it, none of whose bytes went out
        int64_t bytes_dropped = 0;
    };

    WriteQueue(SerialPort& port, Clock& clock);
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Takes a line for the open port; false, taking nothing, when the queue is
    // full. Nothing is written before the next Service. Whoever closes the
    // port, moves its rate or resets the board drops the queue first.
    [[nodiscard]] bool Push(QByteArray bytes, int64_t timeout_ms, Origin origin = Origin::line);
    // Writes what the driver takes now; ends the head line once its time is up.
    void Service();
    // Ends every queued line with 'why', before the port goes away or the board restarts.
    void Drop(WriteAllStatus why);
    // Takes the lines of 'origin' out, the rest of the one going out among
    // them, without a shortfall: their sender stopped them.
    void Cancel(Origin origin);

    bool empty() const { return lines_.empty(); }
    // Bytes queued and not yet taken by the driver; of one origin.
    int64_t bytes_left() const;
    int64_t bytes_left(Origin origin) const;

    std::function<void(int64_t taken)> on_taken;
    std::function<void(const Shortfall&)> on_shortfall;
    // Every Drop, queued lines or not, before their shortfall: a sender that
    // hands its bytes over piece by piece ends with the queue.
    std::function<void(WriteAllStatus why)> on_drop;

private:
    struct Line {
        QByteArray bytes;
        int64_t written = 0;
        int64_t timeout_ms = 0;
        int64_t deadline_ms = 0;
        Origin origin = Origin::line;
    };
    void Run(bool notified);
    void Start(Line& line);
    void End(WriteAllStatus why, int error);
    void Watch(bool on);
    int64_t Now() const;

    SerialPort& port_;
    Clock& clock_;
    std::deque<Line> lines_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The queue of the connection, for those that may end it; nothing when none was made.
void ServiceQueuedSends(App& app);
void DropQueuedSends(App& app, WriteAllStatus why);

}  // namespace velko
