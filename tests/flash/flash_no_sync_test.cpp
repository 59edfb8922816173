// SPDX-License-Identifier: GPL-3.0-or-later
// The line after a failed sync: what the board's line carried during the
// attempts (silence, a sketch that kept running, bytes at another rate) on
// the scripted line, and that a sync that succeeds adds nothing.

#include <gtest/gtest.h>

#include "flash_rig.h"
#include "support/fixture.h"

namespace velko {
namespace {

const QString kNoSync115200 = QStringLiteral("ERROR: No sync! DTR wired? BL baud=115200 correct?");
const QString kNoSync57600 = QStringLiteral("ERROR: No sync! DTR wired? BL baud=57600 correct?");
const QString kSilence = QStringLiteral(
    "Flash: Nothing came back during the sync: wrong port, or the reset does not reach the board "
    "(DTR not wired? On a board without auto-reset press its reset button just after Flash)");

// A board whose reset input is not wired: DTR changes nothing, whatever it sends goes on.
void ResetNotWired(FlashRig& r) {
    r.port.on_dtr = [](FakeSerialPort&, bool) {};
}

// A sketch that prints 'line' every 100 ms from now on, for 20 s.
void SketchPrints(FlashRig& r, const std::string& line) {
    const Bytes bytes(line.begin(), line.end());
    for (int64_t at = 50; at < 20000; at += 100) r.port.feed_at(r.clock.now_ms() + at, bytes);
}

// After each GET_SYNC the line carries 'at_115200' or 'at_57600', as the
// port's rate lets the board's bytes through.
void AnswersEachSync(FlashRig& r, Bytes at_115200, Bytes at_57600) {
    auto inner = r.port.on_write;
    r.port.on_write = [inner, at_115200, at_57600](FakeSerialPort& p, std::span<const uint8_t> b) {
        inner(p, b);
        if (b.size() == 1 && b[0] == stk::kGetSync) p.feed(p.baud == 57600 ? at_57600 : at_115200);
    };
}

Bytes FixtureOf(const char* name) {
    const QByteArray b = FixtureBytes(QStringLiteral("sync/") + name);
    return Bytes(b.begin(), b.end());
}

// What a bootloader at 57600 makes of a GET_SYNC and its answer, heard at 115200.
const Bytes kWrongRateReply{0x00, 0xE0, 0x00, 0xF8, 0x80, 0xFE};

struct NoSyncCase {
    const char* name;
    std::function<void(FlashRig&)> setup;
    int64_t blbaud;
    int64_t blfallback;
    RateSetting setting;
    QString no_sync;  // the procedure's own message, just before the line
    QString line;
};

TEST(FlashNoSync, TheLineAfterTheFailureSaysWhatTheBoardSent) {
    const QString kept_running =
        "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
        "listen at %1 baud; it sent \"%2\"";
    const NoSyncCase cases[] = {
        {"silence", [](FlashRig&) {}, 115200, 0, RateSetting::window, kNoSync115200, kSilence},
        {"silence, on the command line", [](FlashRig&) {}, 115200, 0, RateSetting::command_line,
         kNoSync115200,
         "Flash: Nothing came back during the sync: wrong port, or the reset does not reach the "
         "board (DTR not wired? On a board without auto-reset press its reset button just after "
         "starting the upload)"},
        {"a NUL as the reset lets the line float",
         [](FlashRig& r) {
             r.port.on_dtr = [](FakeSerialPort& p, bool on) {
                 if (!on && p.dtr.size() == 4) p.feed(Bytes{0x00});
             };
         },
         115200, 0, RateSetting::window, kNoSync115200,
         "Flash: Nothing but 1 stray byte came back during the sync: wrong port, or the reset "
         "does not reach the board (DTR not wired? On a board without auto-reset press its reset "
         "button just after Flash)"},
        {"a sketch that keeps printing",
         [](FlashRig& r) {
             ResetNotWired(r);
             // What came before Flash is the terminal's, and stays out of the line.
             r.port.feed(std::string("before the upload\r\n"));
             SketchPrints(r, "temp 21.5 C\r\n");
         },
         115200, 0, RateSetting::window, kNoSync115200,
         kept_running.arg("115200", "temp 21.5 C[D][A]temp 21.5 C[D][A]temp 21.5 C[D][A]t...")},
        {"a bootloader at another rate",
         [](FlashRig& r) { AnswersEachSync(r, kWrongRateReply, {}); }, 115200, 0,
         RateSetting::window, kNoSync115200,
         "Flash: 36 bytes came back that are not text: the board talks at another rate than "
         "115200 baud; older Nano bootloaders listen at 57600 (set BL-Baud to 57600, or blbaud = "
         "57600 in velko.tpx)"},
        {"the sketch's greeting at 115200 heard at 57600",
         [](FlashRig& r) {
             const Bytes greeting = FixtureOf("demo_heard_at_57600.bin");
             r.port.on_dtr = [greeting](FakeSerialPort& p, bool on) {
                 if (!on && p.dtr.size() % 4 == 0) p.feed_at(p.clock().now_ms() + 80, greeting);
             };
         },
         57600, 0, RateSetting::window, kNoSync57600,
         "Flash: 88 bytes came back that are not text: the board talks at another rate than "
         "57600 baud; newer Nano bootloaders listen at 115200 (set BL-Baud to 115200, or blbaud = "
         "115200 in velko.tpx)"},
        {"text at the fallback rate tells more than noise at blbaud",
         [](FlashRig& r) {
             AnswersEachSync(r, kWrongRateReply, {'o', 'k', '\r', '\n'});
         },
         115200, 57600, RateSetting::window, kNoSync115200,
         kept_running.arg("57600", "ok[D][A]ok[D][A]ok[D][A]ok[D][A]ok[D][A]ok[D][A]")},
        {"noise at blbaud tells more than silence at the fallback rate, and neither answered",
         [](FlashRig& r) { AnswersEachSync(r, kWrongRateReply, {}); }, 115200, 57600,
         RateSetting::window, kNoSync115200,
         "Flash: 36 bytes came back that are not text: the board talks at neither 115200 nor "
         "57600 baud (set BL-Baud to its bootloader's rate, or blbaud in velko.tpx)"},
    };
    for (const NoSyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.UseImage(Noise(200));
        r.board.silent = true;
        r.app.s.blbaud = c.blbaud;
        r.app.s.blfallback = c.blfallback;
        c.setup(r);
        const FlashReport report = RunFlashProcedure(r.app, c.setting);
        EXPECT_EQ(report.exit, FlashExit::no_sync);
        const QStringList m = r.Messages();
        const qsizetype failed = m.indexOf(c.no_sync);
        ASSERT_GE(failed, 0) << m.join('\n').toStdString();
        EXPECT_EQ(m.value(failed + 1), c.line);
        // The port goes back to the terminal rate after the line, as before it.
        const bool switched = c.blbaud != 115200 || c.blfallback != 0;
        EXPECT_EQ(m.last(), switched ? QStringLiteral("Baud switched to 115200") : c.line);
        EXPECT_EQ(r.ErrorBeeps(), (c.blfallback != 0 ? 12 : 6) + 3);
        EXPECT_EQ(r.port.baud, 115200);
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_TRUE(r.ShowsOpen());
    }
}

// A sync that gets its answer says nothing of what the attempts heard; what
// the sketch sent before Flash stays the terminal's.
TEST(FlashNoSync, ASyncThatSucceedsAddsNoSuchLine) {
    FlashRig r;
    r.UseImage(Noise(200));
    r.board.ignore_syncs = 1;  // the sketch took the first request as its reset
    r.port.feed(std::string("count 7\r\n"));
    ASSERT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    const QStringList m = r.Messages();
    EXPECT_TRUE(m.filter("during the sync").isEmpty());
    EXPECT_TRUE(m.filter("came back").isEmpty());
    EXPECT_TRUE(m.filter("kept running").isEmpty());
    EXPECT_TRUE(r.app.s.RxText.contains("count 7\r\n"));
}

}  // namespace
}  // namespace velko
