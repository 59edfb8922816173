// SPDX-License-Identifier: GPL-3.0-or-later
// The whole board over its pty, in real time: the sketch greets, the bootloader
// answers, pages land in flash, and characters take the time the wire needs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board_process.h"
#include "flash_file.h"
#include "velko_board_paths.h"

namespace velko::board::test {
namespace {

const std::vector<uint8_t> kGetSync = {0x30, 0x20};
const std::vector<uint8_t> kInsyncOk = {0x14, 0x10};

class BoardSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velko-board-smoke-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        dump_ = dir_ + "/flash.bin";
    }
    void TearDown() override {
        BoardProcess::close_port(fd_);
        board_.stop();
        unlink(dump_.c_str());
        rmdir(dir_.c_str());
    }

    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {VELKO_BOARD_EXE, "--app", VELKO_DEMO_HEX, "--dump", dump_};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        ASSERT_TRUE(board_.start(args, error)) << error;
    }

    void Open(unsigned baud = 115200) {
        BoardProcess::close_port(fd_);
        fd_ = board_.open_port(baud);
        ASSERT_GE(fd_, 0) << board_.pty();
    }

    std::vector<uint8_t> Exchange(const std::vector<uint8_t>& command, size_t reply,
                                  int timeout_ms) {
        EXPECT_TRUE(BoardProcess::write_all(fd_, command));
        return BoardProcess::read_bytes(fd_, reply, timeout_ms);
    }

    std::vector<uint8_t> DumpedFlash() {
        EXPECT_TRUE(board_.dump(3000));
        std::ifstream in(dump_, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    BoardProcess board_;
    int fd_ = -1;
    std::string dir_;
    std::string dump_;
};

TEST_F(BoardSmoke, OpeningThePortResetsIntoTheBootloaderThenTheSketchGreets) {
    Start();
    Open();
    // The bootloader flashes the LED and waits a second before the sketch starts.
    const std::string text = BoardProcess::read_until(fd_, "Velko demo board ready\r\n", 5000);
    EXPECT_NE(text.find("Velko demo board ready\r\n"), std::string::npos) << text;
    ASSERT_TRUE(BoardProcess::write_all(fd_, std::string("echo hi there\r")));
    EXPECT_NE(BoardProcess::read_until(fd_, "hi there\r\n", 2000).find("hi there\r\n"),
              std::string::npos);
}

TEST_F(BoardSmoke, BootloaderAnswersSyncRightAfterOpen) {
    Start();
    Open();
    EXPECT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
    // Reopening resets again, straight back into the bootloader.
    Open();
    EXPECT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
}

// A host without the cable has no DTR to pulse: its sync request stands in
// for the pulse.
TEST_F(BoardSmoke, SyncRequestWhileTheSketchRunsResetsTheBoard) {
    Start();
    Open();
    const std::string greeting = "Type help for the commands.\r\n";
    ASSERT_NE(BoardProcess::read_until(fd_, greeting, 5000).find(greeting), std::string::npos);
    // The first request only resets; the bootloader takes the next.
    EXPECT_TRUE(Exchange(kGetSync, 2, 300).empty());
    EXPECT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
}

TEST_F(BoardSmoke, PageWriteLandsInTheDumpedFlash) {
    Start();
    Open();
    ASSERT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
    std::vector<uint8_t> page(128);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 + 3);
    constexpr uint16_t kWord = 0x0100;  // byte address 0x200, inside the sketch
    EXPECT_EQ(Exchange({0x55, kWord & 0xFF, kWord >> 8, 0x20}, 2, 1000), kInsyncOk);
    std::vector<uint8_t> prog(4 + page.size() + 1);
    const uint8_t head[] = {0x64, 0x00, 0x80, 0x46};  // PROG_PAGE, 128 bytes, flash
    std::copy(std::begin(head), std::end(head), prog.begin());
    std::copy(page.begin(), page.end(), prog.begin() + 4);
    prog.back() = 0x20;
    EXPECT_EQ(Exchange(prog, 2, 2000), kInsyncOk);

    std::vector<uint8_t> expected(32768, 0xFF);
    ASSERT_TRUE(LoadHexFile(VELKO_OPTIBOOT_HEX, expected).ok);
    ASSERT_TRUE(LoadHexFile(VELKO_DEMO_HEX, expected).ok);
    std::copy(page.begin(), page.end(), expected.begin() + 2 * kWord);
    const std::vector<uint8_t> flash = DumpedFlash();
    ASSERT_EQ(flash.size(), expected.size());
    EXPECT_TRUE(flash == expected) << "only the written page may change";
}

TEST_F(BoardSmoke, CharactersTakeTheWireTimeOfTheHostRate) {
    Start();
    Open();
    ASSERT_NE(BoardProcess::read_until(fd_, "ready\r\n", 5000).find("ready"), std::string::npos);
    ASSERT_TRUE(BoardProcess::write_all(fd_, std::string("baud 9600\r")));
    ASSERT_NE(BoardProcess::read_until(fd_, "9600 baud\r\n", 2000).find("9600 baud"),
              std::string::npos);
    ASSERT_TRUE(BoardProcess::set_baud(fd_, 9600));
    // Twelve lines out and their echoes back, one after the other: about 1900
    // characters, 1.98 s of wire time at 9600 baud.
    const std::string text(70, 'x');
    size_t chars = 0;
    const int64_t start = NowMs();
    for (int i = 0; i < 12; ++i) {
        const std::string line = "echo " + text + std::to_string(i) + "\r";
        ASSERT_TRUE(BoardProcess::write_all(fd_, line));
        const std::string want = text + std::to_string(i) + "\r\n";
        const std::string got = BoardProcess::read_until(fd_, want, 3000);
        ASSERT_NE(got.find(want), std::string::npos) << "line " << i << ": " << got;
        chars += line.size() + got.size();
    }
    const int64_t elapsed = NowMs() - start;
    const int64_t wire_ms = static_cast<int64_t>(chars) * 10 * 1000 / 9600;
    EXPECT_GE(elapsed, wire_ms * 95 / 100) << chars << " characters";
    EXPECT_LE(elapsed, wire_ms * 4) << "generous: the board only has to keep up";
}

TEST_F(BoardSmoke, MuteBoardNeverAnswers) {
    Start({"--mute"});
    Open();
    EXPECT_TRUE(Exchange(kGetSync, 1, 2500).empty());
    EXPECT_TRUE(Exchange(kGetSync, 1, 1500).empty());
}

TEST_F(BoardSmoke, StopAfterPagesAnswersThatManyThenOnlyInsync) {
    Start({"--stop-after-pages", "1"});
    Open();
    ASSERT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
    std::vector<uint8_t> prog = {0x64, 0x00, 0x80, 0x46};
    prog.insert(prog.end(), 128, 0xA5);
    prog.push_back(0x20);
    EXPECT_EQ(Exchange({0x55, 0x00, 0x01, 0x20}, 2, 1000), kInsyncOk);
    EXPECT_EQ(Exchange(prog, 2, 2000), kInsyncOk);
    EXPECT_EQ(Exchange({0x55, 0x40, 0x01, 0x20}, 2, 1000), kInsyncOk);
    // The second page: INSYNC comes before the write, then the board is gone.
    EXPECT_EQ(Exchange(prog, 2, 1500), std::vector<uint8_t>{0x14});
    EXPECT_TRUE(Exchange(kGetSync, 1, 1000).empty());
}

// The bootloader answers READ_PAGE with INSYNC, the page, OK; a page the
// board was told to drop is answered like the others yet reads back erased.
TEST_F(BoardSmoke, ReadPageShowsWrittenPagesAndTheDroppedOneErased) {
    Start({"--drop-page", "2"});
    Open();
    ASSERT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
    for (uint8_t p = 1; p <= 3; ++p) {
        std::vector<uint8_t> prog = {0x64, 0x00, 0x80, 0x46};
        for (int i = 0; i < 128; ++i) prog.push_back(uint8_t(p * 16 + i));
        prog.push_back(0x20);
        EXPECT_EQ(Exchange({0x55, uint8_t(p * 64), 0x00, 0x20}, 2, 1000), kInsyncOk);
        EXPECT_EQ(Exchange(prog, 2, 2000), kInsyncOk) << "page " << int(p);
    }
    for (uint8_t p = 1; p <= 3; ++p) {
        SCOPED_TRACE(int(p));
        std::vector<uint8_t> want = {0x14};
        for (int i = 0; i < 128; ++i) want.push_back(p == 2 ? 0xFF : uint8_t(p * 16 + i));
        want.push_back(0x10);
        EXPECT_EQ(Exchange({0x55, uint8_t(p * 64), 0x00, 0x20}, 2, 1000), kInsyncOk);
        EXPECT_EQ(Exchange({0x74, 0x00, 0x80, 0x46, 0x20}, want.size(), 2000), want);
    }
}

TEST_F(BoardSmoke, BootloaderBuiltForAnotherRateDoesNotSync) {
    Start({"--bootloader-baud", "57600"});
    Open(115200);
    EXPECT_NE(Exchange(kGetSync, 2, 600), kInsyncOk);
    Open(57600);
    EXPECT_EQ(Exchange(kGetSync, 2, 2000), kInsyncOk);
}

}  // namespace
}  // namespace velko::board::test
