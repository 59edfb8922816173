// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem_lines.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "modem_wire.h"

namespace velko::board {

namespace {
// The two lines a USB serial adapter drives; the Nano wires only DTR (to RESET).
constexpr uint32_t kOutputLines = TIOCM_DTR | TIOCM_RTS;
}  // namespace

ModemLines::~ModemLines() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ModemLines::listen(unsigned pty) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The name starts at sun_path[1], so the NUL left in sun_path[0] puts it in the abstract
    // namespace: no socket file to unlink later.
    const int len = velko_modem_socket_name(addr.sun_path + 1, sizeof addr.sun_path - 1, pty);
    if (len < 0) return "the modem lines' socket name does not fit";
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return std::string("modem lines: ") + std::strerror(errno);
    // Abstract names are matched by length, so only the bytes used may count. For pty 7 the name
    // has 17 characters and the length is the offset of sun_path + 1 + 17, as the cable computes
    // it.
    const auto addr_len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), addr_len) != 0) {
        // Build the text first: close() may overwrite errno.
        const std::string error = std::string("modem lines: ") + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return error;
    }
    return {};
}

void ModemLines::host_opened() {
    lines_ = kOutputLines;
    attached_ = false;
}

void ModemLines::host_closed() {
    lines_ = 0;
    attached_ = false;
}

bool ModemLines::next(Request& request) {
    if (fd_ < 0) return false;
    for (;;) {
        velko_modem_msg msg{};
        // recvfrom() overwrites this with the sender's address length, so it is set again on each
        // pass.
        request.from_len = sizeof request.from;
        const ssize_t n = ::recvfrom(fd_, &msg, sizeof msg, 0,
                                     reinterpret_cast<sockaddr*>(&request.from), &request.from_len);
        if (n < 0) return false;  // EAGAIN: nothing waits
        // Skip a malformed datagram and read on, so that it cannot hide a valid request queued
        // behind it.
        if (n != static_cast<ssize_t>(sizeof msg) || msg.magic != VELKO_MODEM_MAGIC) continue;
        if (msg.op < VELKO_MODEM_SET_BITS || msg.op > VELKO_MODEM_GET) continue;
        request.op = msg.op;
        request.bits = msg.bits;
        return true;
    }
}

// VELKO_MODEM_GET changes no line but still marks the cable attached. After host_opened() DTR is
// already on, so setting it returns false; clearing and then setting it returns true.
bool ModemLines::apply(const Request& request) {
    const uint32_t before = lines_;
    const uint32_t bits = request.bits & kOutputLines;
    switch (request.op) {
        case VELKO_MODEM_SET_BITS:
            lines_ |= bits;
            break;
        case VELKO_MODEM_CLEAR_BITS:
            lines_ &= ~bits;
            break;
        case VELKO_MODEM_SET_ALL:
            lines_ = bits;
            break;
        default:
            break;
    }
    attached_ = true;
    return (lines_ & TIOCM_DTR) != 0 && (before & TIOCM_DTR) == 0;
}

// Call after apply(), so the reply carries the new lines. The op is echoed because the cable
// ignores a reply with a different one.
void ModemLines::answer(const Request& request) const {
    const velko_modem_msg reply{VELKO_MODEM_MAGIC, request.op, lines_};
    // Best effort: a host that gave up waiting just misses the answer.
    ::sendto(fd_, &reply, sizeof reply, MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&request.from), request.from_len);
}

}  // namespace velko::board
