// SPDX-License-Identifier: GPL-3.0-or-later
// The upload's extras on the scripted bootloader: read-back verify, the
// second sync at the blfallback rate with its hint, and the summary line.

#include <gtest/gtest.h>

#include <cerrno>

#include "flash_rig.h"

namespace velko {
namespace {

const QString kFailed = QStringLiteral("=== Flash: FAILED ===");
const QString kNoSync = QStringLiteral("ERROR: No sync! DTR wired? BL baud=115200 correct?");
const QString kOldHint = QStringLiteral(
    "Flash: Hint: older Nano boards run their bootloader at 57600 baud: set BL-Baud to 57600, "
    "or blbaud = 57600 in velko.tpx (blfallback = 57600 tries both)");

// Five pages of noise; page 3 starts with two erased bytes, so a board that
// drops it differs first at byte 3 * 128 + 2.
Bytes FivePages() {
    Bytes image = Noise(5 * 128, 5);
    image[0] = 0x5A;
    image[3 * 128] = image[3 * 128 + 1] = 0xFF;
    image[3 * 128 + 2] = 0x00;
    return image;
}

// The commands after the last PROG_PAGE: what the verify sent.
std::vector<Bytes> AfterTheWrites(const FlashRig& r) {
    const auto& c = r.board.commands;
    size_t last = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i][0] == stk::kProgPage) last = i;
    return {c.begin() + last + 1, c.end()};
}

struct VerifyCase {
    const char* name;
    std::function<void(FlashRig&)> setup;
    FlashExit exit;
    QStringList said;  // in this order, among the messages
    int error_beeps;
    int pages_read;
    int64_t mismatch;
};

TEST(FlashVerify, ReadsEveryPageBackAndStopsAtTheFirstWrongByte) {
    const auto verify = [](FlashRig& r) { r.app.s.verify = true; };
    Bytes corrupt{0x14};
    const Bytes image = FivePages();
    corrupt.insert(corrupt.end(), image.begin() + 2 * 128, image.begin() + 3 * 128);
    corrupt[1 + 77] ^= 0x01;
    corrupt.push_back(0x10);
    const VerifyCase cases[] = {
        {"off: nothing is read back",
         [](FlashRig&) {},
         FlashExit::all_ok,
         {"STK: LeaveProgMode...", "=== Flash: ALL 5 PAGES OK ==="},
         0,
         0,
         -1},
        {"a good board verifies",
         verify,
         FlashExit::all_ok,
         {"Flash: Page 0 / 5", "Flash: Verify...", "Flash: Verify OK", "STK: LeaveProgMode...",
          "=== Flash: ALL 5 PAGES OK ==="},
         0,
         5,
         -1},
        {"a page the board dropped",
         [verify](FlashRig& r) {
             verify(r);
             r.board.drop_pages = {3 * 64};
         },
         FlashExit::verify_failed,
         {"Flash: Verify...", "ERROR: Verify failed at $182", "STK: LeaveProgMode...", kFailed},
         1,
         4,
         3 * 128 + 2},
        {"the first page dropped fails at address 0",
         [verify](FlashRig& r) {
             verify(r);
             r.board.drop_pages = {0};
         },
         FlashExit::verify_failed,
         {"ERROR: Verify failed at $0", kFailed},
         1,
         1,
         0},
        {"one bit wrong in the middle of page 2",
         [verify, corrupt](FlashRig& r) {
             verify(r);
             r.AnswerNth(stk::kReadPage, 2, corrupt);
         },
         FlashExit::verify_failed,
         {"ERROR: Verify failed at $14D", kFailed},
         1,
         3,
         2 * 128 + 77},
        {"a READ_PAGE without reply",
         [verify](FlashRig& r) {
             verify(r);
             r.AnswerNth(stk::kReadPage, 1, {});
         },
         FlashExit::verify_failed,
         {"STK_ReadPage: no INSYNC, got $" + kNothing, "ERROR: READ_PAGE page 1",
          "STK: LeaveProgMode...", kFailed},
         2,
         2,
         -1},
        {"a LOAD_ADDRESS refused while reading back names the verify",
         [verify](FlashRig& r) {
             verify(r);
             r.AnswerNth(stk::kLoadAddress, 5 + 2, kBadReply);
         },
         FlashExit::verify_failed,
         {"Flash: Verify...", "ERROR: LOAD_ADDRESS page 2 (verify)", "STK: LeaveProgMode...",
          kFailed},
         2,
         2,
         -1},
        {"a failed verify after a switch goes back with a message",
         [verify](FlashRig& r) {
             verify(r);
             r.app.s.blbaud = 57600;
             r.board.drop_pages = {3 * 64};
         },
         FlashExit::verify_failed,
         {"ERROR: Verify failed at $182", "STK: LeaveProgMode...",
          "Flash: Back to terminal baud 115200", "Baud switched to 115200", kFailed},
         1,
         4,
         3 * 128 + 2},
    };
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(image);
        c.setup(r);
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        EXPECT_EQ(report.verify_mismatch, c.mismatch);
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m, c.said);
        EXPECT_EQ(r.ErrorBeeps(), c.error_beeps);
        EXPECT_EQ(r.Count(stk::kReadPage), c.pages_read);
        EXPECT_EQ(r.Count(stk::kLeaveProgMode), 1);
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_EQ(r.port.baud, 115200);
        EXPECT_FALSE(r.timers_ran_during_io);
        if (c.exit != FlashExit::all_ok) {
            EXPECT_EQ(m.last(), kFailed);
        }
    }
}

TEST(FlashVerify, EachPageIsLoadedThenReadWithItsLength) {
    FlashRig r;
    r.app.s.verify = true;
    r.app.s.pagesize = 256;
    r.board.signature = kTpx;  // the page size from the settings holds
    r.UseImage(Noise(3 * 256));
    ASSERT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    std::vector<Bytes> expected;
    for (int p = 0; p < 3; ++p) {
        const int word = p * 128;
        expected.push_back({0x55, uint8_t(word & 0xFF), uint8_t(word >> 8), 0x20});
        expected.push_back({0x74, 0x01, 0x00, 0x46, 0x20});
    }
    expected.push_back({0x51, 0x20});  // and then programming mode is left
    EXPECT_EQ(AfterTheWrites(r), expected);
}

// A line on which the bootloader answers only at 'rate'; 0 = never.
void AnswerOnlyAt(FlashRig& r, int64_t rate) {
    auto inner = r.port.on_write;
    r.port.on_write = [inner, rate](FakeSerialPort& p, std::span<const uint8_t> b) {
        if (p.baud == rate) inner(p, b);
    };
}

struct FallbackCase {
    const char* name;
    int64_t blbaud, blfallback, board_rate;
    FlashExit exit;
    QStringList said;  // in this order
    QStringList not_said;
    int error_beeps;
    int resets;
    int64_t synced_baud;
};

TEST(FlashFallback, ASecondSyncAtTheFallbackRateAndAHintWhenNoneAnswers) {
    const QString trying = "Flash: No sync at 115200 baud, trying blfallback 57600 baud";
    const QString ok_at = "Flash: Sync OK at 57600 baud (fallback)";
    const FallbackCase cases[] = {
        {"found at the fallback rate",
         115200,
         57600,
         57600,
         FlashExit::all_ok,
         {"STK: GetSync attempt 6", trying, "Baud switched to 57600", "Flash: DTR reset...",
          "STK: GetSync attempt 1", ok_at,
          "Flash: Hint: BL-Baud 57600 (blbaud = 57600 in velko.tpx) syncs at the first try",
          "Flash: Back to terminal baud 115200", "Baud switched to 115200",
          "=== Flash: ALL 2 PAGES OK ==="},
         {kOldHint, "Flash: Sync OK"},
         6,
         2,
         57600},
        {"found at blbaud: the fallback is never tried",
         115200,
         57600,
         115200,
         FlashExit::all_ok,
         {"Flash: Sync OK", "=== Flash: ALL 2 PAGES OK ==="},
         {trying, kOldHint},
         0,
         1,
         115200},
        {"neither rate answers: no hint for the rate just tried",
         115200,
         57600,
         0,
         FlashExit::no_sync,
         {trying, "Baud switched to 57600", kNoSync, "Baud switched to 115200"},
         {kOldHint, ok_at},
         6 + 6 + 3,
         2,
         0},
        {"without the key only the hint is added",
         115200,
         0,
         0,
         FlashExit::no_sync,
         {"STK: GetSync attempt 6", kOldHint, kNoSync},
         {trying},
         6 + 3,
         1,
         0},
        {"a fallback equal to blbaud is not tried twice",
         115200,
         115200,
         0,
         FlashExit::no_sync,
         {kOldHint, kNoSync},
         {"STK: GetSync attempt 7"},
         6 + 3,
         1,
         0},
        {"a board at 57600 hears of the newer rate",
         57600,
         0,
         0,
         FlashExit::no_sync,
         {"Flash: Hint: newer Nano boards run their bootloader at 115200 baud: set BL-Baud to "
          "115200, or blbaud = 115200 in velko.tpx (blfallback = 115200 tries both)",
          "ERROR: No sync! DTR wired? BL baud=57600 correct?", "Baud switched to 115200"},
         {},
         6 + 3,
         1,
         0},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(200));
        r.app.s.blbaud = c.blbaud;
        r.app.s.blfallback = c.blfallback;
        AnswerOnlyAt(r, c.board_rate);
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        EXPECT_EQ(report.synced_baud, c.synced_baud);
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m, c.said);
        for (const QString& s : c.not_said) EXPECT_FALSE(m.contains(s)) << s.toStdString();
        EXPECT_EQ(r.ErrorBeeps(), c.error_beeps);
        EXPECT_EQ(r.MessagesStartingWith("Reset Arduino!").size(), c.resets);
        EXPECT_EQ(r.port.baud, 115200);
        EXPECT_TRUE(r.ShowsOpen());
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_EQ(r.Count(stk::kLeaveProgMode), c.exit == FlashExit::all_ok ? 1 : 0);
        if (c.exit == FlashExit::all_ok) {
            EXPECT_EQ(r.board.pages.size(), 2u);
        }
    }
}

TEST(FlashFallback, AFailedSwitchToTheFallbackRateEndsWithThePortClosed) {
    FlashRig r;
    r.UseImage(Noise(200));
    r.app.s.blfallback = 57600;
    AnswerOnlyAt(r, 0);
    auto inner = r.port.on_write;
    int syncs = 0;
    r.port.on_write = [&syncs, inner](FakeSerialPort& p, std::span<const uint8_t> b) {
        inner(p, b);
        if (b.size() == 1 && b[0] == stk::kGetSync && ++syncs == 6) {
            p.fail_set_baud = EINVAL;
            p.fail_opens = 5;
        }
    };
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::baud_switch_failed);
    const QStringList m = r.Messages();
    EXPECT_TRUE(m.contains("ERROR: Baud switch to 57600 failed!"));
    EXPECT_EQ(m.last(), "ERROR: Baud switch failed!");
    EXPECT_EQ(r.app.s.open_port, 0);
    EXPECT_FALSE(r.ShowsOpen());
    EXPECT_TRUE(r.TimersRunning());
}

struct SummaryCase {
    const char* name;
    int64_t bytes, pagesize, ms_per_page, ms_per_read;
    bool verify;
    QString summary;
};

TEST(FlashSummary, TimeAndRateOfThePagesFollowTheResult) {
    const SummaryCase cases[] = {
        {"a full Nano image", 30720, 128, 17, 0, 0, "Flash: 30720 bytes in 4.1 s, 7529 bytes/s"},
        {"three small pages", 3 * 64, 64, 10, 0, 0, "Flash: 192 bytes in 0.0 s, 6400 bytes/s"},
        {"the read-back of the verify is counted", 4 * 128, 128, 25, 15, 1,
         "Flash: 512 bytes in 0.2 s with the read-back, 3200 bytes/s"},
        {"so is the read-back of the pages of the older bootloader", 0x7800 + 128, 128, 17, 10, 0,
         "Flash: 30848 bytes in 4.1 s with the read-back, 7511 bytes/s"},
        {"a board that takes no time gives no rate", 256, 128, 0, 0, 0,
         "Flash: 256 bytes in 0.0 s"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.app.s.pagesize = c.pagesize;
        if (c.pagesize != 128) r.board.signature = kTpx;
        r.app.s.verify = c.verify;
        r.UseImage(Noise(size_t(c.bytes)));
        // Each page written or read costs the board its time; everything else none.
        auto inner = r.port.on_write;
        r.port.on_write = [&r, inner, c](FakeSerialPort& p, std::span<const uint8_t> b) {
            if (b.size() == 4 && b[0] == stk::kProgPage) r.clock.advance(c.ms_per_page);
            if (b.size() == 5 && b[0] == stk::kReadPage) r.clock.advance(c.ms_per_read);
            inner(p, b);
        };
        ASSERT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
        EXPECT_EQ(r.Messages().last(), c.summary);
        EXPECT_EQ(r.OkResult(),
                  "=== Flash: ALL " + QString::number(c.bytes / c.pagesize) + " PAGES OK ===");
    }
}

TEST(FlashSummary, AFailedUploadHasNone) {
    FlashRig r;
    r.UseImage(Noise(5 * 128));
    r.AnswerNth(stk::kProgPage, 2, kBadReply);
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::page_failed);
    EXPECT_TRUE(r.MessagesStartingWith("Flash: ").filter(" bytes in ").isEmpty());
    EXPECT_EQ(r.Messages().last(), kFailed);
}

}  // namespace
}  // namespace velko
