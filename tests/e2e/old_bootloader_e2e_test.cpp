// SPDX-License-Identifier: GPL-3.0-or-later
// A Nano with the older bootloader: the prebuilt image Debian ships, 2 KiB
// at 0x7800 in a 2 KiB boot section, listening at 57600, on the virtual board.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <iterator>

#include "board_rig.h"
#include "flash/flash_read.h"
#include "flash/hex_text.h"
#include "support/said_in_order.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "velko_board_paths.h"
#include "velko_e2e_paths.h"

namespace velko::e2e {
namespace {

using Bytes = std::vector<uint8_t>;

// Upper bounds for a board in real time; each is met in a fraction of it.
constexpr int kGreetingMs = 15000;
const QString kDemoGreeting = QStringLiteral("Velko demo board ready");
constexpr int64_t kOldBootStart = 0x7800;
constexpr int64_t kFlashBytes = 32768;

Bytes Part(const Bytes& b, int64_t from, int64_t to) {
    return Bytes(b.begin() + std::min<int64_t>(from, int64_t(b.size())),
                 b.begin() + std::min<int64_t>(to, int64_t(b.size())));
}

// The board with the demo sketch under the older bootloader, the sketch
// talking, and Velko's BL-Baud at that bootloader's rate.
struct OldNano : VelkoOnBoard {
    Bytes bootloader = ImageOfHexFile(VELKO_OLD_BOOTLOADER_HEX);  // from address 0, FF below

    bool Start(std::string& error) {
        if (!QFileInfo::exists(VELKO_OLD_BOOTLOADER_HEX)) {
            error = std::string(VELKO_OLD_BOOTLOADER_HEX) + " is missing (arduino-core-avr)";
            return false;
        }
        if (!VelkoOnBoard::Start({"--bootloader", VELKO_OLD_BOOTLOADER_HEX}, error)) return false;
        if (!WaitForReceived(kDemoGreeting, kGreetingMs)) {
            error = "the demo sketch did not greet";
            return false;
        }
        app.s.blbaud = 57600;
        return true;
    }
    // The bootloader's code is where the package put it, and nothing above it.
    void ExpectBootloaderWhole() {
        const Bytes flash = Flash();
        ASSERT_EQ(int64_t(flash.size()), kFlashBytes);
        ASSERT_GT(int64_t(bootloader.size()), kOldBootStart);
        EXPECT_TRUE(Part(flash, kOldBootStart, int64_t(bootloader.size())) ==
                    Part(bootloader, kOldBootStart, int64_t(bootloader.size())));
        EXPECT_TRUE(Part(flash, int64_t(bootloader.size()), kFlashBytes) ==
                    Bytes(size_t(kFlashBytes) - bootloader.size(), 0xFF));
    }
};

TEST(OlderBootloader, AReadLeavesItsTwoKiBOutOfTheBackup) {
    OldNano v;
    std::string error;
    ASSERT_TRUE(v.Start(error)) << error;
    const QString path = QDir::current().filePath("backup.hex");

    const qsizetype before = v.app.s.RxText.size();
    const ReadReport rep = RunReadProcedure(v.app, path);
    const QStringList m = v.Messages();
    EXPECT_EQ(rep.exit, ReadExit::all_ok) << m.join('\n').toStdString();
    const Bytes board = v.Flash();
    ASSERT_EQ(int64_t(board.size()), kFlashBytes);
    EXPECT_TRUE(rep.flash == board) << "the whole flash is read, the bootloader too";
    ExpectSaidInOrder(m, {"STK: ATmega328P, 32768 bytes flash, 128-byte pages",
                          "Flash: Reading 32768 bytes, 256 pages (PageSize=128)",
                          "Flash: bootloader at $7800 not saved: an upload cannot write it back"});
    // The demo sketch's 20 pages, and none of the bootloader's.
    EXPECT_EQ(m.value(m.size() - 1), "Flash: read 2560 bytes into " + path);
    EXPECT_TRUE(ImageOfHexFile(path) == Part(board, 0, 2560));
    EXPECT_TRUE(Part(board, 2560, kOldBootStart) == Bytes(size_t(kOldBootStart - 2560), 0xFF));
    v.ExpectBootloaderWhole();

    EXPECT_TRUE(v.TimersRunning());
    EXPECT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
}

// Its boot section is locked, as on every Nano: pages there are answered but
// not written, and the read-back after them says so. The bootloader stays.
TEST(OlderBootloader, AnImageIntoItIsReadBackAndFailsAndTheBootloaderStays) {
    OldNano v;
    std::string error;
    ASSERT_TRUE(v.Start(error)) << error;
    // The 30,720-byte demo and one record where the older bootloader starts.
    std::ifstream in(VELKO_E2E_IMAGE_HEX);
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind(":00000001", 0) != 0) text += line + "\n";
    const Bytes tail{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    text += Data(0x7900, tail) + "\n" + kEnd + "\n";
    const QString path = QDir::current().filePath("to_7900.hex");
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    v.app.s.hexfile = path;

    const qsizetype before = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    ExpectSaidInOrder(
        m, {"WARNING: HEX data up to $790F: Nanos with the older 2 KiB bootloader end at "
            "30720 bytes ($77FF); those pages are read back after writing",
            "Flash: Sync OK", "Flash: Page 240 / 243",
            "Flash: Reading the pages from $7800 back...", "ERROR: Verify failed at $7800",
            "Flash: Hint: the pages from $7800 did not take: this board's bootloader takes 2 KiB, "
            "images must end below $7800 (30720 bytes)",
            "=== Flash: FAILED ==="});
    EXPECT_FALSE(m.join('\n').contains("PAGES OK"));

    const Bytes flash = v.Flash();
    std::ifstream bin(VELKO_E2E_IMAGE_BIN, std::ios::binary);
    EXPECT_TRUE(Part(flash, 0, kOldBootStart) == Bytes(std::istreambuf_iterator<char>(bin), {}));
    v.ExpectBootloaderWhole();
    // The uploaded sketch starts, and the bootloader still answers.
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
    v.app.s.hexfile = VELKO_BLINK2_HEX;
    const qsizetype flashed = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    EXPECT_TRUE(v.Messages().contains(
        "=== Flash: ALL " + QString::number(ImageOfHexFile(VELKO_BLINK2_HEX).size() / 128) +
        " PAGES OK ==="));
    EXPECT_TRUE(v.WaitForReceived("Velko blink2 v2.0 ready", kGreetingMs, flashed));
}

}  // namespace
}  // namespace velko::e2e
