// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_serial_port.h"

// Kernel termios2 only: <termios.h> clashes with it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "serial/port_probe.h"

namespace velko {
namespace {

constexpr int kWaitMs = 2000;  // upper bound for the kernel to pass bytes across; never reached

// A pseudo-terminal: the port under test opens the slave, the test plays the
// device on the master.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        slave_ = ptsname(master_);
    }
    ~Pty() { close_master(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }

    void close_master() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    bool send(const std::vector<uint8_t>& bytes) {
        return ::write(master_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }

    // What the port wrote, until 'count' bytes came or nothing more arrives.
    std::vector<uint8_t> receive(size_t count) {
        std::vector<uint8_t> got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, kWaitMs) <= 0 || !(p.revents & POLLIN)) break;
            uint8_t buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    // Reads all the master has queued now; the count read.
    size_t drain() {
        size_t total = 0;
        uint8_t buf[4096];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) total += size_t(n);
        return total;
    }

    // The slave's line settings, as the port left them.
    termios2 settings() const {
        termios2 t{};
        ::ioctl(master_, TCGETS2, &t);
        return t;
    }

private:
    int master_ = -1;
    std::string slave_;
};

int OpenFdCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Whether the slave is marked exclusive: a fresh open fails (as a normal user)
// or, for root whom the mark does not stop, the mark reads back set.
bool MarkedExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    int held = 0;
    ::ioctl(fd, TIOCGEXCL, &held);
    ::close(fd);
    return held != 0;
}

// Whether 'path' still names the node seen in 'before'; a pseudo-terminal
// opened elsewhere may take over a freed name with a new node.
bool SameNode(const std::string& path, const struct stat& before) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) return false;
    return now.st_rdev == before.st_rdev && now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

std::vector<uint8_t> ReadFromPort(PosixSerialPort& port, size_t count) {
    std::vector<uint8_t> got;
    while (got.size() < count && port.wait_readable(kWaitMs)) {
        uint8_t buf[512];
        const int n = port.read(buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

class PosixSerialPortTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "no pseudo-terminal: " << errno; }
    Pty pty;
};

TEST_F(PosixSerialPortTest, OpensRaw8N1WithoutHandshakeOrTimeouts) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200)) << port.last_error();
    const termios2 t = pty.settings();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// Any translation (CR/LF, XON/XOFF, signals, echo, 7 bits) would change the stream.
TEST_F(PosixSerialPortTest, CarriesEveryByteValueBothWaysUnchanged) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200)) << port.last_error();
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);

    ASSERT_TRUE(pty.send(all));
    EXPECT_EQ(ReadFromPort(port, all.size()), all);

    // An echo of the input would reach the master ahead of this.
    ASSERT_EQ(port.write(all), int(all.size()));
    EXPECT_EQ(pty.receive(all.size()), all);
}

TEST_F(PosixSerialPortTest, BytesWaitingCountsWhatReadsTake) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200)) << port.last_error();
    EXPECT_EQ(port.bytes_waiting(), 0);
    uint8_t buf[3];
    EXPECT_EQ(port.read(buf), 0) << "nothing waiting is not an error";

    ASSERT_TRUE(pty.send({'h', 'e', 'l', 'l', 'o'}));
    ASSERT_TRUE(port.wait_readable(kWaitMs));
    EXPECT_EQ(port.bytes_waiting(), 5);
    EXPECT_EQ(port.read(buf), 3);
    EXPECT_EQ(port.bytes_waiting(), 2);
    EXPECT_EQ(port.read(buf), 2);
    EXPECT_EQ(std::string(buf, buf + 2), "lo");
    EXPECT_EQ(port.bytes_waiting(), 0);
    EXPECT_FALSE(port.wait_readable(0));
}

TEST_F(PosixSerialPortTest, SetsEveryRateExactly) {
    for (int64_t rate : {300, 9600, 57600, 115200, 250000, 500000, 1000000, 2000000}) {
        SCOPED_TRACE(rate);
        PosixSerialPort port;
        ASSERT_TRUE(port.open(pty.slave(), rate)) << port.last_error();
        const termios2 t = pty.settings();
        EXPECT_EQ(t.c_cflag & CBAUD, tcflag_t(BOTHER));
        EXPECT_EQ(int64_t(t.c_ospeed), rate);
        EXPECT_EQ(int64_t(t.c_ispeed), rate);
    }
}

// In place: the same line at the new rate, what waited at the old rate still
// there, the line still held; a rate the port cannot take leaves the old one.
TEST_F(PosixSerialPortTest, SetBaudMovesTheOpenLineToTheNewRate) {
    PosixSerialPort port;
    EXPECT_FALSE(port.set_baud(9600));
    EXPECT_EQ(port.last_error(), EBADF);
    ASSERT_TRUE(port.open(pty.slave(), 115200)) << port.last_error();
    ASSERT_TRUE(pty.send({'o', 'l', 'd'}));
    ASSERT_TRUE(port.wait_readable(kWaitMs));

    for (int64_t rate : {300, 250000, 2000000}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(port.set_baud(rate)) << port.last_error();
        const termios2 t = pty.settings();
        EXPECT_EQ(t.c_cflag & CBAUD, tcflag_t(BOTHER));
        EXPECT_EQ(int64_t(t.c_ospeed), rate);
        EXPECT_EQ(int64_t(t.c_ispeed), rate);
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
    }
    for (int64_t bad : {int64_t{0}, int64_t{-9600}, int64_t{1} << 40}) {
        EXPECT_FALSE(port.set_baud(bad)) << bad;
        EXPECT_EQ(port.last_error(), EINVAL);
        EXPECT_EQ(int64_t(pty.settings().c_ospeed), 2000000);
    }
    EXPECT_TRUE(port.is_open());
    EXPECT_TRUE(MarkedExclusive(pty.slave()));
    EXPECT_EQ(ReadFromPort(port, 3), (std::vector<uint8_t>{'o', 'l', 'd'}));
    ASSERT_EQ(port.write(std::vector<uint8_t>{'n', 'e', 'w'}), 3);
    EXPECT_EQ(pty.receive(3), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST_F(PosixSerialPortTest, HeldPortRefusesASecondOpenUntilClosed) {
    PosixSerialPort first;
    PosixSerialPort second;
    ASSERT_TRUE(first.open(pty.slave(), 115200)) << first.last_error();
    EXPECT_TRUE(MarkedExclusive(pty.slave()));

    EXPECT_FALSE(second.open(pty.slave(), 115200));
    EXPECT_EQ(second.last_error(), EBUSY);
    EXPECT_FALSE(second.is_open());
    EXPECT_TRUE(MarkedExclusive(pty.slave())) << "the refused open must not lift the holder's mark";
    const std::vector<uint8_t> ping{'p', 'i', 'n', 'g'};
    ASSERT_EQ(first.write(ping), 4);
    EXPECT_EQ(pty.receive(4), ping);

    first.close();
    EXPECT_FALSE(MarkedExclusive(pty.slave()));
    EXPECT_TRUE(second.open(pty.slave(), 115200)) << second.last_error();
}

TEST_F(PosixSerialPortTest, FailedOpenLeavesNothingOpen) {
    PosixSerialPort holder;
    ASSERT_TRUE(holder.open(pty.slave(), 9600));
    Pty free_pty;
    ASSERT_TRUE(free_pty.ok());
    struct Case {
        const char* what;
        std::string device;
        int64_t baud;
        int err;
    };
    const Case cases[] = {
        {"missing device", "/dev/velko-no-such-tty", 115200, ENOENT},
        {"not a tty", "/dev/null", 115200, ENOTTY},
        {"held by another port", pty.slave(), 115200, EBUSY},
        {"zero rate", free_pty.slave(), 0, EINVAL},
        {"negative rate", free_pty.slave(), -9600, EINVAL},
        {"rate beyond 32 bits", free_pty.slave(), int64_t(1) << 33, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fds_before = OpenFdCount();
        PosixSerialPort port;
        EXPECT_FALSE(port.open(c.device, c.baud));
        EXPECT_EQ(port.last_error(), c.err);
        EXPECT_FALSE(port.is_open());
        EXPECT_FALSE(port.hung_up());
        EXPECT_EQ(OpenFdCount(), fds_before);
        port.close();
    }
    PosixSerialPort after;
    EXPECT_TRUE(after.open(free_pty.slave(), 115200)) << "a failed open must not keep the device";
}

TEST_F(PosixSerialPortTest, CloseReleasesTheDeviceAndMayBeRepeated) {
    const int fds_before = OpenFdCount();
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200));
    EXPECT_GT(OpenFdCount(), fds_before);  // the device and the reader's wake-up
    port.close();
    port.close();
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(OpenFdCount(), fds_before);
    uint8_t buf[1];
    EXPECT_EQ(port.read(buf), -1);
    EXPECT_EQ(port.write(buf), -1);
    EXPECT_EQ(port.bytes_waiting(), -1);
    EXPECT_FALSE(port.set_dtr(true));
}

TEST_F(PosixSerialPortTest, OpenOnAnOpenPortMovesToTheNewDevice) {
    Pty other;
    ASSERT_TRUE(other.ok());
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200));
    ASSERT_TRUE(port.open(other.slave(), 115200)) << port.last_error();
    const std::vector<uint8_t> hi{'h', 'i'};
    ASSERT_EQ(port.write(hi), 2);
    EXPECT_EQ(other.receive(2), hi);
    PosixSerialPort next;
    EXPECT_TRUE(next.open(pty.slave(), 115200)) << "the first device stayed held";
}

TEST_F(PosixSerialPortTest, HangsUpWhenTheOtherSideGoes) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200));
    EXPECT_FALSE(port.hung_up());
    EXPECT_TRUE(DeviceIsCharDevice(QString::fromStdString(pty.slave())));
    struct stat node {};
    ASSERT_EQ(::stat(pty.slave().c_str(), &node), 0);
    ASSERT_EQ(port.write(std::vector<uint8_t>{'a'}), 1);
    ASSERT_EQ(pty.receive(1).size(), 1u);
    EXPECT_TRUE(SameNode(pty.slave(), node));

    pty.close_master();
    EXPECT_TRUE(port.hung_up());
    EXPECT_FALSE(SameNode(pty.slave(), node)) << "the device node vanishes with the device";
    EXPECT_FALSE(port.wait_readable(0));
    EXPECT_FALSE(port.wait_writable(0));
    const std::vector<uint8_t> x{'x'};
    EXPECT_EQ(port.write(x), -1);
    EXPECT_EQ(port.last_error(), EIO);
    EXPECT_TRUE(port.hung_up());

    port.close();
    EXPECT_FALSE(port.hung_up());
}

// A full output queue takes nothing (it never blocks); room returns once the
// other side reads. The kernel moves bytes on to the master's side in the
// background, so room may come and go until a write takes nothing and no room
// shows at the same time.
TEST_F(PosixSerialPortTest, FullOutputTakesNothingUntilTheOtherSideReads) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200));
    const std::vector<uint8_t> chunk(4096, 'A');
    bool full = false;
    for (int i = 0; i < 10000 && !full; ++i)
        full = port.write(chunk) == 0 && !port.wait_writable(0);
    ASSERT_TRUE(full) << "the queue never filled";
    EXPECT_FALSE(port.hung_up());

    int64_t drained = 0;
    bool writable = false;
    for (int i = 0; i < 100 && !writable; ++i) {
        drained += int64_t(pty.drain());
        writable = port.wait_writable(kWaitMs / 100);
    }
    EXPECT_TRUE(writable);
    EXPECT_GT(drained, 0);
    EXPECT_GT(port.write(chunk), 0);
}

TEST_F(PosixSerialPortTest, DtrOnALineWithoutModemLinesReportsTheFailure) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave(), 115200)) << "RTS off must not fail on a pty";
    EXPECT_FALSE(port.set_dtr(true));
    EXPECT_NE(port.last_error(), 0);
    EXPECT_TRUE(port.is_open());
    EXPECT_FALSE(port.hung_up());
}

}  // namespace
}  // namespace velko
