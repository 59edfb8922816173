// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's end of the USB serial adapter: the master side of a
// pseudo-terminal whose slave the host opens as its serial port.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "serial_line.h"

namespace velko::board {

// The line settings the host gave its side.
struct HostLine {
    double baud = 0;
    FrameFormat format;
    bool ignore_errors = false;  // IGNPAR: characters with framing errors are dropped
};

class PtyLink {
public:
    PtyLink() = default;
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;
    ~PtyLink();

    // Creates the pair. The slave starts raw at 115200 8N1, as an adapter would,
    // and the board never holds it open, so the host's open can be seen.
    bool open(std::string& error);
    const std::string& slave_path() const { return slave_path_; }
    // The pty's number, N of /dev/pts/N.
    unsigned number() const { return number_; }
    int master_fd() const { return master_; }
    // Readable when the host opened or closed its side.
    int watch_fd() const { return watch_; }

    // Points 'link' at the slave, replacing an older link there.
    bool make_link(const std::string& link, std::string& error);
    void remove_link();

    enum class Change { kNone, kOpened, kClosed };
    // Looks whether the host has opened or closed its side since the last look.
    // kOpened when it opened the port afresh (no other descriptor open), even if
    // it has closed it again since: a close and reopen between two looks still
    // counts, as a DTR pulse would.
    Change poll_slave();
    bool slave_open() const { return slave_open_; }

    // Non-blocking; 0 when nothing waits or the slave is closed.
    size_t read(std::span<uint8_t> into);
    // Returns how many bytes the pty took.
    size_t write(std::span<const uint8_t> bytes);

    HostLine host_line() const;

private:
    int master_ = -1;
    int watch_ = -1;      // inotify on the slave's device node, -1 when unavailable
    int open_count_ = 0;  // opens seen minus closes seen, 0 whenever none is open
    std::string slave_path_;
    unsigned number_ = 0;
    std::string link_;
    bool slave_open_ = false;
};

// Slave line settings through the master (termios2, so any rate reads right).
bool ReadHostLine(int master_fd, HostLine& line);
// Raw mode at 'baud' on the slave side.
bool SetHostLineDefaults(int master_fd, unsigned baud);

}  // namespace velko::board
