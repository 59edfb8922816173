// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace velko {

// Everything the program asks of a serial device. One instance stands for the
// program's one connection; it is either closed or open on one device.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens 'device' exclusively at 'baud' with 8N1, no handshake, raw mode.
    // On failure nothing stays open and last_error() holds the errno.
    [[nodiscard]] virtual bool open(const std::string& device, int64_t baud) = 0;
    virtual bool is_open() const = 0;
    virtual void close() = 0;
    // Moves the open port to 'baud' without closing it, so the modem lines
    // (and the board's reset input behind DTR) stay as they are. False when
    // the port is not open or the driver cannot make that rate exactly; the
    // rate in force is then the old one where the driver allows, and
    // last_error() holds the errno.
    [[nodiscard]] virtual bool set_baud(int64_t baud) = 0;

    // Bytes that can be read without waiting; -1 when the query fails.
    virtual int bytes_waiting() = 0;
    // Reads at most into.size() bytes that are already waiting; never blocks.
    // Returns the count read, 0 when nothing waits, -1 on error.
    [[nodiscard]] virtual int read(std::span<uint8_t> into) = 0;
    // Writes what the driver takes now; never blocks. Returns the count
    // written (possibly fewer than asked), -1 on error.
    [[nodiscard]] virtual int write(std::span<const uint8_t> bytes) = 0;
    // Waits up to timeout_ms until a byte can be read; true when one can.
    virtual bool wait_readable(int timeout_ms) = 0;
    // Waits up to timeout_ms until the driver takes more output.
    virtual bool wait_writable(int timeout_ms) = 0;
    // The descriptor the event loop may watch for "takes more output"; -1 when
    // there is none, and then only the loop's ticks retry a write.
    virtual int descriptor() const { return -1; }
    // Called from any thread as input arrives, so the event loop can take it
    // at once; it must be quick and must not call the port. A port that
    // cannot tell calls nothing: the loop's ticks find its input.
    virtual void set_arrival_notice(const std::function<void()>& /*notice*/) {}

    virtual bool set_dtr(bool on) = 0;
    // True once the device reported hang-up or an I/O error (it is gone) and
    // every byte that arrived before has been read.
    virtual bool hung_up() = 0;
    // errno of the last failure.
    virtual int last_error() const = 0;
};

}  // namespace velko
