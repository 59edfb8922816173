// SPDX-License-Identifier: GPL-3.0-or-later
// Images that reach where the older 2 KiB Nano bootloader lives: written, but
// read back, so a board that kept its bootloader there fails clearly.

#include <gtest/gtest.h>

#include "flash_rig.h"

namespace velko {
namespace {

// Runs whole uploads with RunFlashProcedure and judges them from outside, by exit code, messages,
// beeps and the commands the board received. Noise images of chosen lengths end just below byte
// address 0x7800 or beyond it. The board plays a locked boot section by acknowledging pages it
// does not store, so the writing goes through and only the read-back tells. Image sizes are in
// bytes, while the board files its pages by word address, half the byte address.
const QString kFailed = QStringLiteral("=== Flash: FAILED ===");
const QString kHint = QStringLiteral(
    "Flash: Hint: the pages from $7800 did not take: this board's bootloader takes 2 KiB, "
    "images must end below $7800 (30720 bytes)");

QString Warning(const char* highest) {
    return QString(
               "WARNING: HEX data up to $%1: Nanos with the older 2 KiB bootloader end at "
               "30720 bytes ($77FF); those pages are read back after writing")
        .arg(highest);
}

// 'bytes' of noise from address 0; the byte at 0x7800 is never erased, so a
// page that did not take shows there.
Bytes ImageOf(size_t bytes) {
    // The size test matters for an image of exactly 30720 bytes, where index 0x7800 is one past
    // the end. Any value but 0xFF would do: a dropped page reads as 0xFF, so the first difference
    // falls on $7800 itself and not on a later byte.
    Bytes image = Noise(bytes, 3);
    if (image.size() > 0x7800) image[0x7800] = 0x42;
    return image;
}

struct BootCase {
    const char* name;
    size_t bytes;
    bool verify;
    bool locked;  // the board keeps its own bytes from 0x7800 on
    FlashExit exit;
    QStringList said;  // in this order
    QStringList not_said;
    // READ_PAGE commands the board received. With 128-byte pages 0x7800 starts page 240, so 32256
    // bytes (252 pages) cost 12 reads. A mismatch ends the reading: after 1 page with verify off,
    // after 240 good ones plus 1 with it on.
    int pages_read;
};

TEST(FlashOldBootloader, PagesFrom0x7800AreReadBackEvenWithVerifyOff) {
    const QString from = "Flash: Reading the pages from $7800 back...";
    const QString back_ok = "Flash: Pages from $7800 read back OK";
    const BootCase cases[] = {
        {"ends below the older bootloader",
         30720,
         0,
         false,
         FlashExit::all_ok,
         {"=== Flash: ALL 240 PAGES OK ==="},
         {Warning("77FF"), from},
         0},
        {"reaches it",
         30720 + 256,
         0,
         false,
         FlashExit::all_ok,
         {Warning("78FF"), "Flash: DTR reset...", "Flash: Page 240 / 242", from, back_ok,
          "STK: LeaveProgMode...", "=== Flash: ALL 242 PAGES OK ==="},
         {},
         2},
        {"ends just below the bootloader",
         32256,
         0,
         false,
         FlashExit::all_ok,
         {Warning("7DFF"), back_ok, "=== Flash: ALL 252 PAGES OK ==="},
         {},
         12},
        {"a locked 2 KiB boot section keeps its bytes",
         30720 + 256,
         0,
         true,
         FlashExit::verify_failed,
         {Warning("78FF"), from, "ERROR: Verify failed at $7800", kHint, "STK: LeaveProgMode...",
          kFailed},
         {back_ok},
         1},
        {"verify on reads everything once",
         30720 + 256,
         1,
         false,
         FlashExit::all_ok,
         {Warning("78FF"), "Flash: Verify...", "Flash: Verify OK",
          "=== Flash: ALL 242 PAGES OK ==="},
         {from},
         242},
        {"verify on finds the locked section too",
         30720 + 256,
         1,
         true,
         FlashExit::verify_failed,
         {"Flash: Verify...", "ERROR: Verify failed at $7800", kHint},
         {},
         241},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.app.s.verify = c.verify;
        r.UseImage(ImageOf(c.bytes));
        // Drops the 16 pages from 0x7800 to the end of the flash. drop_pages holds word addresses,
        // hence the halving: the first is 0x3C00.
        if (c.locked)
            for (int64_t a = 0x7800; a < 0x8000; a += 128) r.board.drop_pages.insert(a / 2);
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m, c.said);
        for (const QString& s : c.not_said) EXPECT_FALSE(m.contains(s)) << s.toStdString();
        EXPECT_EQ(r.Count(stk::kReadPage), c.pages_read);
        EXPECT_EQ(r.ErrorBeeps(), c.exit == FlashExit::all_ok ? 0 : 1);
        EXPECT_EQ(r.Count(stk::kLeaveProgMode), 1);
        EXPECT_TRUE(r.TimersRunning());
    }
}

TEST(FlashOldBootloader, TheReadBackLoadsEachPageAtItsOwnAddress) {
    FlashRig r;
    r.UseImage(ImageOf(0x7800 + 3 * 128));
    ASSERT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    std::vector<Bytes> reads;
    const auto& cmds = r.board.commands;
    // Pairs each READ_PAGE with the command just before it, since the board reads from the address
    // loaded last. Starting at 1 keeps i - 1 in range. A page of 128 bytes is 64 words, so the low
    // address byte, sent first, grows by 0x40.
    for (size_t i = 1; i < cmds.size(); ++i)
        if (cmds[i][0] == stk::kReadPage) reads.push_back(cmds[i - 1]);
    const std::vector<Bytes> expected{
        {0x55, 0x00, 0x3C, 0x20}, {0x55, 0x40, 0x3C, 0x20}, {0x55, 0x80, 0x3C, 0x20}};
    EXPECT_EQ(reads, expected);  // word addresses 0x3C00, 0x3C40, 0x3C80
}

}  // namespace
}  // namespace velko
