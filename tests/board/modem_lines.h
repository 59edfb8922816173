// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's end of the cable's modem lines (see modem_wire.h): DTR and RTS
// as the host set them, told by the cable library in the host program.

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <string>

namespace velko::board {

class ModemLines {
public:
    ModemLines() = default;
    ModemLines(const ModemLines&) = delete;
    ModemLines& operator=(const ModemLines&) = delete;
    ~ModemLines();

    // Listens for the cable of pty number 'pty'. Error text on failure.
    std::string listen(unsigned pty);
    // Readable when a request waits; -1 before listen().
    int fd() const { return fd_; }

    // The host opened its side: the driver raises DTR and RTS, as a serial
    // port's open does. Whether a cable is there is not known until it speaks.
    void host_opened();
    // The host closed its side: the driver drops both (HUPCL).
    void host_closed();

    struct Request {
        uint32_t op = 0;
        uint32_t bits = 0;
        sockaddr_un from{};
        socklen_t from_len = 0;
    };
    // Takes the next waiting request without blocking; false when none waits.
    bool next(Request& request);
    // Applies 'request'; true when DTR went from off to on, the edge that
    // resets a Nano through its capacitor.
    bool apply(const Request& request);
    // Tells the cable the lines now: its ioctl() returns, the change made.
    void answer(const Request& request) const;

    uint32_t lines() const { return lines_; }
    // A cable has spoken since the host opened its side.
    bool attached() const { return attached_; }

private:
    int fd_ = -1;
    uint32_t lines_ = 0;
    bool attached_ = false;
};

}  // namespace velko::board
