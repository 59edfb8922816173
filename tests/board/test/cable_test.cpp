// SPDX-License-Identifier: GPL-3.0-or-later
// The cable with modem lines (libvelko-cable.so, preloaded into this test) and
// the board behind it, in real time: DTR set on the pty reaches the board and
// resets it as a Nano's auto-reset does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board_process.h"
#include "velko_board_paths.h"

namespace velko::board::test {
namespace {

using Resets = std::vector<std::string>;
const std::vector<uint8_t> kGetSync = {0x30, 0x20};
const std::vector<uint8_t> kInsyncOk = {0x14, 0x10};
const std::string kGreeting = "Type help for the commands.\r\n";

struct Ioctl {
    int result;
    int error;
    int bits;
};

Ioctl Modem(int fd, unsigned long request, int bits = 0) {
    errno = 0;
    const int result = ::ioctl(fd, request, &bits);
    return {result, errno, bits};
}

class Cable : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            board_.start({VELKO_BOARD_EXE, "--app", VELKO_DEMO_HEX, "--report-resets"}, error))
            << error;
        fd_ = board_.open_port(115200);
        ASSERT_GE(fd_, 0) << board_.pty();
    }
    void TearDown() override {
        BoardProcess::close_port(fd_);
        board_.stop();
    }
    // The sketch runs: the bootloader the open started has handed over.
    void WaitForTheSketch() {
        ASSERT_NE(BoardProcess::read_until(fd_, kGreeting, 5000).find(kGreeting),
                  std::string::npos);
    }
    std::vector<uint8_t> Exchange(const std::vector<uint8_t>& command, int timeout_ms) {
        EXPECT_TRUE(BoardProcess::write_all(fd_, command));
        return BoardProcess::read_bytes(fd_, 2, timeout_ms);
    }

    BoardProcess board_;
    int fd_ = -1;
};

// The flash procedure's pulse: DTR is still raised from the open, so its
// second rise is the one that resets, and the bootloader answers the first
// sync request after it.
TEST_F(Cable, DtrPulseResetsTheRunningSketchIntoItsBootloader) {
    WaitForTheSketch();
    ASSERT_EQ(board_.resets(), Resets{"port opened"});
    for (const unsigned long request : {TIOCMBIS, TIOCMBIC, TIOCMBIS, TIOCMBIC}) {
        const Ioctl r = Modem(fd_, request, TIOCM_DTR);
        EXPECT_EQ(r.result, 0) << r.error;
    }
    // The ioctl returns once the board has taken the change, reset included.
    EXPECT_EQ(board_.resets(), (Resets{"port opened", "DTR raised"}));
    EXPECT_EQ(Exchange(kGetSync, 2000), kInsyncOk);
}

TEST_F(Cable, LinesReadBackAsSetAndStartRaisedAtEachOpen) {
    struct Step {
        unsigned long request;
        int bits;
        int lines_after;
    };
    const Step steps[] = {
        {TIOCMGET, 0, TIOCM_DTR | TIOCM_RTS},  // an open raises both
        {TIOCMBIC, TIOCM_RTS, TIOCM_DTR},
        {TIOCMBIC, TIOCM_DTR, 0},
        {TIOCMBIS, TIOCM_RTS, TIOCM_RTS},
        {TIOCMSET, TIOCM_DTR, TIOCM_DTR},
        // Input lines and others are no output of the adapter.
        {TIOCMBIS, TIOCM_CTS | TIOCM_CD, TIOCM_DTR},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        const Ioctl set = Modem(fd_, s.request, s.bits);
        ASSERT_EQ(set.result, 0) << set.error;
        const Ioctl get = Modem(fd_, TIOCMGET);
        ASSERT_EQ(get.result, 0) << get.error;
        EXPECT_EQ(get.bits, s.lines_after);
    }
    // Closing drops them; the next open raises them again and resets.
    BoardProcess::close_port(fd_);
    fd_ = board_.open_port(115200);
    ASSERT_GE(fd_, 0);
    EXPECT_EQ(Modem(fd_, TIOCMGET).bits, TIOCM_DTR | TIOCM_RTS);
    EXPECT_EQ(board_.resets(), (Resets{"port opened", "DTR raised", "port opened"}));
}

// A host with modem lines resets the board itself: a sync request to the
// running sketch is just two bytes for the sketch, as on a real Nano.
TEST_F(Cable, WithTheCableASyncRequestLeavesTheSketchRunning) {
    ASSERT_EQ(Modem(fd_, TIOCMBIC, TIOCM_RTS).result, 0);
    WaitForTheSketch();
    // Without the cable the first request resets and the bootloader answers the second.
    const std::string insync_ok(kInsyncOk.begin(), kInsyncOk.end());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(BoardProcess::write_all(fd_, kGetSync));
        const std::string got = BoardProcess::read_until(fd_, insync_ok, 500);
        EXPECT_EQ(got.find(insync_ok), std::string::npos) << got;
    }
    EXPECT_EQ(board_.resets(), Resets{"port opened"});
}

// Where no board listens, the kernel's refusal stands, and every other
// request goes to the kernel unchanged.
TEST(CableWithoutBoard, TheKernelsAnswerStands) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    for (const int fd : {slave, null}) {
        for (const unsigned long request : {TIOCMBIS, TIOCMBIC, TIOCMSET, TIOCMGET}) {
            const Ioctl r = Modem(fd, request, TIOCM_DTR);
            EXPECT_EQ(r.result, -1) << fd << " " << request;
            EXPECT_EQ(r.error, ENOTTY) << fd << " " << request;
        }
    }
    int waiting = -1;
    EXPECT_EQ(::ioctl(slave, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    ::close(null);
    ::close(slave);
    ::close(master);
}

// Loaded into this process, gone from what the programs it starts inherit;
// the other preloaded library stays.
TEST(CableWithoutBoard, ItLeavesTheEnvironmentOfWhatThisProcessStarts) {
    std::ifstream maps("/proc/self/maps");
    const std::string mapped(std::istreambuf_iterator<char>(maps), {});
    ASSERT_NE(mapped.find("/libvelko-cable.so"), std::string::npos) << "the cable is not loaded";
    const char* preload = getenv("LD_PRELOAD");
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(std::string(preload).find("velko-cable"), std::string::npos) << preload;
    EXPECT_NE(std::string(preload).find("libc.so.6"), std::string::npos) << preload;
}

}  // namespace
}  // namespace velko::board::test
