// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/port_reader.h"
#include "platform/serial_port.h"

namespace velko {

// A tty device (USB adapter, UART, pseudo-terminal) opened without blocking,
// exclusively, raw 8N1 at any rate the driver sets exactly. open() on an open
// port closes it first. While open, a reader thread queues the input as it
// arrives; reads take from that queue.
class PosixSerialPort : public SerialPort {
public:
    explicit PosixSerialPort(size_t queue_bytes = kReceiveQueueBytes) : reader_(queue_bytes) {}
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool open(const std::string& device, int64_t baud) override;
    bool is_open() const override { return fd_ >= 0; }
    void close() override;
    bool set_baud(int64_t baud) override;
    int bytes_waiting() override;
    int read(std::span<uint8_t> into) override;
    int write(std::span<const uint8_t> bytes) override;
    bool wait_readable(int timeout_ms) override;
    bool wait_writable(int timeout_ms) override;
    int descriptor() const override { return fd_; }
    void set_arrival_notice(const std::function<void()>& notice) override {
        reader_.set_notice(notice);
    }
    bool set_dtr(bool on) override;
    bool hung_up() override;
    int last_error() const override { return last_error_; }

private:
    // Sets up an fd just opened; 0 or the errno that makes the open fail.
    int configure(int fd, int64_t baud);
    bool fail(int err);
    int io_failed(int err);
    int poll_for(short events, int timeout_ms);

    PortReader reader_;
    int fd_ = -1;
    bool exclusive_ = false;  // we set TIOCEXCL and must clear it, it outlives our fd
    bool gone_ = false;
    int last_error_ = 0;
};

}  // namespace velko
