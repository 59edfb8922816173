// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs velko-board as a child process and talks to it through its pty, the way
// the host's serial port would.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velko::board::test {

class BoardProcess {
public:
    BoardProcess() = default;
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;
    ~BoardProcess();

    // Starts the board with 'args' and reads the pty path from its first line.
    bool start(const std::vector<std::string>& args, std::string& error);
    const std::string& pty() const { return pty_; }

    // Opens the pty raw at 'baud' 8N1, as a serial terminal would; -1 on failure.
    int open_port(unsigned baud);
    // Changes the rate of an open port.
    static bool set_baud(int fd, unsigned baud);
    static void close_port(int fd);

    static bool write_all(int fd, const std::vector<uint8_t>& bytes);
    static bool write_all(int fd, const std::string& text);
    // Reads until 'want' bytes came or 'timeout_ms' passed; returns what came.
    static std::vector<uint8_t> read_bytes(int fd, size_t want, int timeout_ms);
    // Reads until 'text' appears or 'timeout_ms' passed; returns all that came.
    static std::string read_until(int fd, const std::string& text, int timeout_ms);

    // Asks for a flash dump (SIGUSR1) and waits for the board to report it.
    bool dump(int timeout_ms);
    // What made the board reset from outside so far, oldest first ("port
    // opened", "DTR raised", ...), as reported by a board started with
    // --report-resets.
    std::vector<std::string> resets();
    // Stops the board (SIGTERM) and returns its exit status, -1 if it had to be killed.
    int stop();

private:
    bool read_report_line(std::string& line, int timeout_ms);

    pid_t pid_ = -1;
    int report_fd_ = -1;
    std::string pty_;
    std::string pending_;
    std::vector<std::string> resets_;
};

// Milliseconds on the monotonic clock.
int64_t NowMs();

}  // namespace velko::board::test
