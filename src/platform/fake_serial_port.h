// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace velko {

struct DtrChange {
    bool on;
    int64_t at_ms;
};

struct OpenCall {
    std::string device;
    int64_t baud;
    int64_t at_ms;
    bool ok;
};

// A serial port whose other side is a script. Input is fed with feed(); every
// write is recorded and handed to on_write, which may feed an answer (a fake
// bootloader). Time comes from the clock passed in, usually a FakeClock.
class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(Clock& clock) : clock_(clock) {}

    bool open(const std::string& device, int64_t baud) override;
    bool is_open() const override { return open_; }
    void close() override;
    bool set_baud(int64_t rate) override;
    int bytes_waiting() override;
    int read(std::span<uint8_t> into) override;
    int write(std::span<const uint8_t> bytes) override;
    bool wait_readable(int timeout_ms) override;
    bool wait_writable(int timeout_ms) override;
    bool set_dtr(bool on) override;
    bool hung_up() override;
    int last_error() const override { return last_error_; }
    void set_arrival_notice(const std::function<void()>& notice) override { notice_ = notice; }

    // --- script side ---
    // Input that arrives now, told to the arrival notice as a reader thread tells it.
    void feed(std::span<const uint8_t> bytes);
    void feed(const std::string& bytes);
    // Bytes that arrive once the clock reaches at_ms (a reply on its way).
    void feed_at(int64_t at_ms, std::span<const uint8_t> bytes);
    // Forgets what is on its way and not yet arrived.
    void drop_scheduled() { scheduled_.clear(); }
    size_t pending() const { return input_.size(); }
    size_t scheduled() const { return scheduled_.size(); }
    // The device is gone; hung_up() says so once what arrived before is read.
    void hang_up() { hung_up_ = true; }
    Clock& clock() { return clock_; }

    int fail_opens = 0;          // the next N opens fail with open_errno
    int fail_set_baud = 0;       // nonzero: every set_baud fails with this errno
    int open_errno = 2;          // ENOENT
    int fail_writes_errno = 0;   // nonzero: every write fails with it
    int max_write_chunk = -1;    // >= 0: a write takes at most this many bytes
    int fail_bytes_waiting = 0;  // nonzero: bytes_waiting fails with this errno
    std::function<void(FakeSerialPort&, std::span<const uint8_t>)> on_write;
    // Called on every DTR change of the open port (a board that resets on it).
    std::function<void(FakeSerialPort&, bool)> on_dtr;

    std::vector<OpenCall> opens;
    std::vector<OpenCall> baud_changes;  // set_baud calls; 'device' is the open one
    std::vector<DtrChange> dtr;
    std::vector<uint8_t> written;
    int closes = 0;
    std::string device;
    int64_t baud = 0;

private:
    // Moves what has arrived by now into the input queue.
    void deliver_due();

    Clock& clock_;
    bool open_ = false;
    bool hung_up_ = false;
    int last_error_ = 0;
    std::deque<uint8_t> input_;
    std::multimap<int64_t, std::vector<uint8_t>> scheduled_;  // by arrival time, in feed order
    std::function<void()> notice_;
};

}  // namespace velko
