// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port's reader thread and its queue, on a real pseudo-terminal:
// order, back-pressure, the hang-up behind the last byte, and ending the
// thread wherever it waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_ring.h"
#include "platform/posix_serial_port.h"
#include "support/port_queue.h"
#include "support/pty_far_side.h"

namespace velko {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t((uint32_t(i) * 2654435761u) >> 24 ^ (i >> 9));
    return out;
}

// Reader threads alive in this process, by the name the port gives them.
int ReaderThreads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "velko-rx") ++n;
    }
    return n;
}

// The ring against a plain deque, through every offset of a small block:
// partial fills, takes across the end, full, empty.
TEST(ByteRing, HandsBytesOnInOrderAcrossItsEnd) {
    ByteRing ring(7);
    std::deque<uint8_t> model;
    std::mt19937 rng(3);
    uint8_t next = 0;
    for (int step = 0; step < 5000; ++step) {
        if (rng() % 2 == 0) {
            const std::span<uint8_t> run = ring.free_run();
            ASSERT_EQ(run.empty(), ring.room() == 0);
            ASSERT_LE(run.size(), ring.room());
            const size_t n = run.empty() ? 0 : rng() % run.size() + 1;
            for (size_t i = 0; i < n; ++i) model.push_back(run[i] = next++);
            ring.commit(n);
        } else {
            std::vector<uint8_t> out(rng() % 10);
            out.resize(ring.take(out));
            ASSERT_LE(out.size(), model.size());
            for (uint8_t b : out) {
                ASSERT_EQ(b, model.front()) << "step " << step;
                model.pop_front();
            }
            if (model.empty()) {
                EXPECT_EQ(ring.free_run().size(), 7u) << "an empty ring starts at its front";
            }
        }
        ASSERT_EQ(ring.size(), model.size());
        ASSERT_EQ(ring.room(), 7 - model.size());
    }
}

class PortReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        MakeMasterRawNonBlocking(pty);
    }
    std::string slave() const { return pty.slave_path.toStdString(); }
    PtyPair pty;
};

// A slow reader and a queue far smaller than the stream: the queue fills, the
// sender is held back, and every byte still comes once, in order.
TEST_F(PortReaderTest, KeepsOrderThroughAFullQueue) {
    constexpr size_t kQueue = 5000;
    constexpr size_t kKernelQueue = 4096;  // a tty's own input buffer
    PosixSerialPort port(kQueue);
    ASSERT_TRUE(port.open(slave(), 115200)) << port.last_error();
    const std::vector<uint8_t> sent = Pattern(3 << 20);
    size_t written = 0;
    std::thread writer([&] { written = WriteToMaster(pty, sent.data(), sent.size()); });

    std::vector<uint8_t> got;
    std::mt19937 rng(5);
    int most_waiting = 0;
    size_t next_pause = 0;
    while (got.size() < sent.size()) {
        if (got.size() >= next_pause) {
            // Stand aside until the queue is full and the kernel holds more.
            EXPECT_TRUE(EventuallyTrue([&] { return port.bytes_waiting() > int(kQueue); }))
                << "at " << got.size();
            next_pause += 256 << 10;
        }
        const int waiting = port.bytes_waiting();
        most_waiting = std::max(most_waiting, waiting);
        std::vector<uint8_t> buf(rng() % 9000 + 1);
        const int n = port.read(buf);
        ASSERT_GE(n, 0) << port.last_error();
        if (n == 0 && !port.wait_readable(20000)) break;
        got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
    writer.join();
    EXPECT_EQ(written, sent.size());
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes lost, doubled or out of order";
    EXPECT_LE(most_waiting, int(kQueue + kKernelQueue)) << "the queue grew past its bound";
}

// Bytes that reached the port's queue outlive the hang-up; the hang-up is
// told only once they have all been read.
TEST_F(PortReaderTest, HangUpComesAfterTheLastQueuedByte) {
    PosixSerialPort port;
    ASSERT_TRUE(port.open(slave(), 115200)) << port.last_error();
    const std::vector<uint8_t> sent = Pattern(65536);
    ASSERT_EQ(WriteToMaster(pty, sent.data(), sent.size()), sent.size());
    ASSERT_TRUE(EventuallyTrue([&] { return AllInPortQueue(port, 65536); }))
        << port.bytes_waiting() << " bytes wait";
    pty.CloseMaster();

    EXPECT_FALSE(port.hung_up());
    std::vector<uint8_t> got;
    for (;;) {
        std::vector<uint8_t> buf(10000);
        const int n = port.read(buf);
        if (n <= 0) break;
        got.insert(got.end(), buf.begin(), buf.begin() + n);
        if (got.size() < sent.size()) {
            EXPECT_FALSE(port.hung_up()) << "at " << got.size();
        }
    }
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes read";
    EXPECT_TRUE(port.hung_up());
    EXPECT_FALSE(port.wait_readable(0));
}

// Closing while the thread waits for input, or for room in a full queue,
// ends it; so does destroying an open port.
TEST_F(PortReaderTest, CloseEndsTheReaderWhereverItWaits) {
    constexpr size_t kQueue = 4096;
    const int before = ReaderThreads();
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "queue full" : "waiting for input");
        PosixSerialPort port(kQueue);
        ASSERT_TRUE(port.open(slave(), 115200)) << port.last_error();
        EXPECT_EQ(ReaderThreads(), before + 1);
        if (full) {
            const std::vector<uint8_t> chunk = Pattern(1024);
            EXPECT_TRUE(EventuallyTrue([&] {
                [[maybe_unused]] const ssize_t n = ::write(pty.master, chunk.data(), chunk.size());
                return port.bytes_waiting() > int(kQueue);
            }));
        }
        port.close();
        EXPECT_EQ(ReaderThreads(), before);
        EXPECT_FALSE(port.wait_readable(0));
        ASSERT_TRUE(port.open(slave(), 115200)) << "the device stayed held";
        EXPECT_EQ(ReaderThreads(), before + 1);
    }
    EXPECT_EQ(ReaderThreads(), before) << "a destroyed open port left its thread";
}

}  // namespace
}  // namespace velko
