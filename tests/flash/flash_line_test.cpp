// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads on a line that does not behave: a board unplugged in the middle,
// answers that come late or twice, a bootloader that needs more than one
// request after its reset.

#include <gtest/gtest.h>

#include "flash_rig.h"

namespace velko {
namespace {

// Puts faults on the line at chosen commands and checks that the upload ends with a true account
// of what was written. A fault is a hang-up, a reply scheduled late, a doubled or absent reply, or
// sync requests left unanswered. The clock is simulated, so late replies land at known moments and
// waiting can be measured. Besides the exit code the tests look at pages_written, the messages,
// the state of the port and the timers, which must run again after each outcome.
const QString kFailed = QStringLiteral("=== Flash: FAILED ===");
const QString kLost = QStringLiteral("WARNING: COM5 lost (USB disconnected) - port closed.");

struct LostCase {
    const char* name;
    uint8_t cmd;  // the board goes away once it has this command
    // Which occurrence of the command, counted from 0: number 3 of PROG_PAGE is the fourth page.
    int index;
    bool verify;
    int64_t blfallback;
    // Pages confirmed before the loss. The page under way does not count, so a loss during page 3
    // leaves 3, while one during the read-back leaves all 5.
    int64_t pages_written;
};

TEST(FlashLostPort, ABoardUnpluggedAnywhereEndsTheUploadAtOnce) {
    const LostCase cases[] = {
        {"during the first sync request", stk::kGetSync, 0, 0, 0, 0},
        {"during sync, with a fallback rate set", stk::kGetSync, 0, 0, 57600, 0},
        {"at the device parameters", stk::kSetDevice, 0, 0, 0, 0},
        {"at programming mode", stk::kEnterProgMode, 0, 0, 0, 0},
        {"at the signature", stk::kReadSign, 0, 0, 0, 0},
        {"at the address of page 3", stk::kLoadAddress, 3, 0, 0, 3},
        {"while page 3 is written", stk::kProgPage, 3, 0, 0, 3},
        {"while page 1 is read back", stk::kReadPage, 1, 1, 0, 5},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(5 * 128));
        r.app.s.verify = c.verify;
        r.app.s.blfallback = c.blfallback;
        int64_t gone_at = -1;
        OnCommand(r, c.cmd, c.index, [&](FakeSerialPort& p) {
            p.hang_up();
            // Keeps the fake from answering commands after the hang-up. The time noted next is
            // compared with that of the beep, so even one time-out spent on the lost port would
            // show.
            r.board.silent = true;
            gone_at = r.clock.now_ms();
        });
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, FlashExit::port_lost);
        EXPECT_EQ(report.pages_written, c.pages_written);
        // The failure sounds the moment the board is gone: nothing waited on it.
        ASSERT_EQ(r.ErrorBeeps(), 1);
        EXPECT_EQ(r.tone.calls.back().hz, 100);
        EXPECT_EQ(r.tone.calls.back().at_ms, gone_at) << "waited on a board that is gone";
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m, {kLost,
                              "ERROR: Port lost, upload stopped after " +
                                  QString::number(c.pages_written) + " of 5 pages!",
                              kFailed});
        EXPECT_EQ(m.last(), kFailed);
        // A lost port must not be told as a sync or wiring trouble, and the fallback rate must not
        // be tried on it.
        EXPECT_TRUE(m.filter("STK sync error").isEmpty()) << m.join('\n').toStdString();
        EXPECT_TRUE(m.filter("No sync").isEmpty());
        EXPECT_TRUE(m.filter("blfallback").isEmpty());
        EXPECT_EQ(r.Count(stk::kLeaveProgMode), 0);
        EXPECT_EQ(r.app.s.open_port, 0);
        EXPECT_FALSE(r.port.is_open());
        EXPECT_FALSE(r.ShowsOpen());
        EXPECT_TRUE(r.TimersRunning());
    }
}

struct LeaveCase {
    const char* name;
    std::function<void(FlashRig&)> setup;
    FlashExit exit;
    QStringList said;  // in this order
};

// Gone while programming mode is left: what came before stands, the lost
// port is reported, and no switch back is tried on a port that is gone.
TEST(FlashLostPort, GoneWhileLeavingProgrammingModeKeepsTheResult) {
    const LeaveCase cases[] = {
        {"after the last page",
         [](FlashRig&) {},
         FlashExit::all_ok,
         {"STK: LeaveProgMode...", kLost, "=== Flash: ALL 3 PAGES OK ==="}},
        {"after a refused SET_DEVICE",
         [](FlashRig& r) { r.board.scripted[stk::kSetDevice] = {kBadReply}; },
         FlashExit::set_device_failed,
         {"ERROR: SET_DEVICE failed!", "STK: LeaveProgMode...", kLost}},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(3 * 128));
        // Differs from the terminal's rate, so a switch back would normally follow. Without that
        // the checks on the missing switch would prove nothing.
        r.app.s.blbaud = 57600;
        c.setup(r);
        OnCommand(r, stk::kLeaveProgMode, 0, [&](FakeSerialPort& p) {
            p.hang_up();
            r.board.silent = true;
        });
        const size_t opens = r.port.opens.size();
        EXPECT_EQ(RunFlashProcedure(r.app).exit, c.exit);
        ExpectSaidInOrder(r.Messages(), c.said);
        EXPECT_TRUE(r.MessagesStartingWith("Flash: Back to terminal baud").isEmpty());
        EXPECT_EQ(r.port.opens.size(), opens);
        ASSERT_EQ(r.port.baud_changes.size(), 1u);  // the switch to 57600 only
        EXPECT_EQ(r.port.baud_changes[0].baud, 57600);
        EXPECT_EQ(r.app.s.open_port, 0);
        EXPECT_FALSE(r.ShowsOpen());
        EXPECT_TRUE(r.TimersRunning());
    }
}

struct LateCase {
    const char* name;
    std::function<void(FlashRig&)> setup;
    FlashExit exit;
    QStringList said;  // in this order
    int64_t pages_written;
};

// Each page takes the board a second, so answers that come seconds late
// land in the page loop.
TEST(FlashLateAnswers, NoPageCountsUnlessItsOwnRequestWasAnswered) {
    // In the last row the signature's reply comes after its time-out and lands in the page loop.
    // Page 0 then reads $14 $1E, the start of that reply, in place of its own $14 $10, so it fails
    // and no page counts.
    const LateCase cases[] = {
        {"two sync requests answered 4.4 s late, then a page unanswered",
         [](FlashRig& r) {
             // Two entries delay two answers; the third request is answered at once. The reset
             // that follows drops the replies still on their way. Without it, one of them could
             // pass for the missing answer to page 1 and the upload would count a page nobody
             // confirmed.
             r.board.delays[stk::kGetSync] = {4400, 4400};
             r.AnswerNth(stk::kProgPage, 1, {});
         },
         FlashExit::page_failed,
         {"STK: GetSync attempt 3",
          "Flash: Sync at attempt 3: an earlier request may still be answered, reset and sync "
          "again",
          "Reset Arduino!", "STK: GetSync attempt 1", "Flash: Sync OK", "ERROR: PROG_PAGE page 1",
          kFailed},
         1},
        {"a page answered twice",
         [](FlashRig& r) {
             // The first pair answers page 1 properly, yet the page is not counted: left on the
             // line, the second pair would be taken for the answer to the next request.
             r.AnswerNth(stk::kProgPage, 1, {0x14, 0x10, 0x14, 0x10});
         },
         FlashExit::page_failed,
         {"STK error: 2 unasked bytes after the reply: $14 $10", "ERROR: PROG_PAGE page 1",
          kFailed},
         1},
        {"an address answered after its time-out",
         [](FlashRig& r) {
             // One entry for each LOAD_ADDRESS: pages 0 and 1 are answered on time, page 2 only
             // after 2100 ms. Two pages are written by then.
             r.board.delays[stk::kLoadAddress] = {0, 0, 2100};
         },
         FlashExit::page_failed,
         {"STK sync error: $FFFFFFFFFFFFFFFF $FFFFFFFFFFFFFFFF", "ERROR: LOAD_ADDRESS page 2",
          kFailed},
         2},
        {"a signature answered late",
         [](FlashRig& r) { r.board.delays[stk::kReadSign] = {1500}; },
         FlashExit::page_failed,
         {"STK_ReadSign: no INSYNC, got $FFFFFFFFFFFFFFFF",
          "WARNING: Signature not read, image not checked against the device!",
          "STK sync error: $14 $1E", "ERROR: PROG_PAGE page 0", kFailed},
         0},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(3 * 128));
        c.setup(r);
        auto inner = r.port.on_write;
        r.port.on_write = [&r, inner](FakeSerialPort& p, std::span<const uint8_t> b) {
            // Charged on the four opening bytes of PROG_PAGE, so once for each page and before the
            // board answers it.
            if (b.size() == 4 && b[0] == stk::kProgPage) r.clock.advance(1000);
            inner(p, b);
        };
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        EXPECT_EQ(report.pages_written, c.pages_written);
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m, c.said);
        EXPECT_TRUE(m.filter("PAGES OK").isEmpty()) << m.join('\n').toStdString();
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_TRUE(r.ShowsOpen());
    }
}

struct RoundCase {
    const char* name;
    int ignored_after_reset;  // sync requests the bootloader misses after each reset
    int ignored_once;         // and once, after the first reset only
    FlashExit exit;
    int resets;
    // One beep for each request left unanswered, plus those of the failure itself. A board that
    // misses the first request after every reset costs one beep in each of three rounds and one at
    // the end; one that misses all six gets a single round, 6 + 3.
    int error_beeps;
    QString last;
};

TEST(FlashCleanSync, OnlyAnAnswerToTheFirstRequestAfterAResetCounts) {
    const RoundCase cases[] = {
        {"the first request answered", 0, 0, FlashExit::all_ok, 1, 0, "Flash: 256 bytes in 0.0 s"},
        {"the second, then the first after one more reset", 0, 1, FlashExit::all_ok, 2, 1,
         "Flash: 256 bytes in 0.0 s"},
        {"never the first", 1, 0, FlashExit::unclean_sync, 3, 3 + 1,
         "ERROR: No clean sync! The bootloader answered only after requests that went "
         "unanswered"},
        {"none at all keeps to one reset", 6, 0, FlashExit::no_sync, 1, 6 + 3,
         "Flash: Nothing came back during the sync: wrong port, or the reset does not reach the "
         "board (DTR not wired? On a board without auto-reset press its reset button just after "
         "Flash)"},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(256));
        auto inner = r.port.on_dtr;
        // The fake's own handler runs first because it counts the DTR changes tested below. Each
        // change sets the number of requests to miss anew, so the value of the last change in a
        // reset holds for the sync after it. 'first' is cleared only after the fourth change has
        // set its value: with 0 and 1 the first round misses one request and the second none.
        r.port.on_dtr = [&r, inner, c, first = true](FakeSerialPort& p, bool on) mutable {
            inner(p, on);
            r.board.ignore_syncs = c.ignored_after_reset + (first ? c.ignored_once : 0);
            if (!on && r.board.resets == 4) first = false;  // the first reset is four DTR changes
        };
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        EXPECT_EQ(r.MessagesStartingWith("Reset Arduino!").size(), c.resets);
        EXPECT_EQ(r.ErrorBeeps(), c.error_beeps);
        EXPECT_EQ(r.Messages().last(), c.last);
        // 256 bytes make two pages. Without an accepted sync nothing may have been written.
        EXPECT_EQ(r.board.pages.size(), c.exit == FlashExit::all_ok ? 2u : 0u);
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_TRUE(r.ShowsOpen());
    }
}

}  // namespace
}  // namespace velko
