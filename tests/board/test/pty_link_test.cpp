// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_link.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace velko::board {
namespace {

using Change = PtyLink::Change;

class PtyLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(link.open(error)) << error;
    }
    int OpenSlave() {
        int fd = ::open(link.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        return fd;
    }

    PtyLink link;
};

TEST_F(PtyLinkTest, NumberIsTheSlavesName) {
    EXPECT_EQ(link.slave_path(), "/dev/pts/" + std::to_string(link.number()));
}

TEST_F(PtyLinkTest, SeesTheHostOpenAndCloseItsSide) {
    EXPECT_EQ(link.poll_slave(), Change::kNone);
    EXPECT_FALSE(link.slave_open()) << "the board never holds the slave itself";
    int fd = OpenSlave();
    EXPECT_EQ(link.poll_slave(), Change::kOpened);
    EXPECT_TRUE(link.slave_open());
    EXPECT_EQ(link.poll_slave(), Change::kNone);
    ::close(fd);
    EXPECT_EQ(link.poll_slave(), Change::kClosed);
    EXPECT_FALSE(link.slave_open());
}

TEST_F(PtyLinkTest, CloseAndReopenBetweenTwoLooksIsAFreshOpen) {
    int fd = OpenSlave();
    ASSERT_EQ(link.poll_slave(), Change::kOpened);
    ::close(fd);
    fd = OpenSlave();
    EXPECT_EQ(link.poll_slave(), Change::kOpened);
    EXPECT_TRUE(link.slave_open());
    ::close(fd);
}

TEST_F(PtyLinkTest, SecondDescriptorIsNoFreshOpenAndItsCloseNoClose) {
    int first = OpenSlave();
    ASSERT_EQ(link.poll_slave(), Change::kOpened);
    int second = OpenSlave();
    EXPECT_EQ(link.poll_slave(), Change::kNone);
    ::close(second);
    EXPECT_EQ(link.poll_slave(), Change::kNone);
    EXPECT_TRUE(link.slave_open());
    ::close(first);
    EXPECT_EQ(link.poll_slave(), Change::kClosed);
}

TEST_F(PtyLinkTest, TwoOpensInARowThenOneCloseStillLeavesItOpen) {
    // inotify merges the two identical open events into one.
    int first = OpenSlave();
    int second = OpenSlave();
    ::close(second);
    EXPECT_EQ(link.poll_slave(), Change::kOpened);
    EXPECT_TRUE(link.slave_open());
    char c = 'A';
    ASSERT_EQ(::write(first, &c, 1), 1);
    uint8_t got[4];
    EXPECT_EQ(link.read(got), 1u);
    ::close(first);
    EXPECT_EQ(link.poll_slave(), Change::kClosed);
}

TEST_F(PtyLinkTest, HostLineSettingsReadThroughTheMaster) {
    int fd = OpenSlave();
    struct termios2 t {};
    ASSERT_EQ(ioctl(fd, TCGETS2, &t), 0);
    t.c_cflag &= ~(CBAUD | CSIZE | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | CS7 | PARENB | CSTOPB;
    t.c_iflag |= IGNPAR;
    t.c_ospeed = t.c_ispeed = 57600;
    ASSERT_EQ(ioctl(fd, TCSETS2, &t), 0);
    HostLine line = link.host_line();
    EXPECT_EQ(line.baud, 57600);
    // The pty driver itself turns any frame into 8 data bits without parity.
    EXPECT_EQ(line.format.data_bits, 8);
    EXPECT_FALSE(line.format.parity);
    EXPECT_EQ(line.format.stop_bits, 2);
    EXPECT_TRUE(line.ignore_errors);
    // B0 is the hang-up rate: nothing goes over the line.
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= B0;
    ASSERT_EQ(ioctl(fd, TCSETS2, &t), 0);
    EXPECT_EQ(link.host_line().baud, 0);
    ::close(fd);
}

TEST_F(PtyLinkTest, LinkPointsAtTheSlaveAndGoesAway) {
    char tmpl[] = "/tmp/velko-link-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/ttyNANO";
    ASSERT_EQ(::symlink("/nonexistent", path.c_str()), 0);  // a stale link from a dead board
    std::string error;
    ASSERT_TRUE(link.make_link(path, error)) << error;
    char target[256] = {};
    ASSERT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(link.slave_path(), target);
    link.remove_link();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    ::rmdir(tmpl);
}

}  // namespace
}  // namespace velko::board
