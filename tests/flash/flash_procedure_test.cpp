// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_procedure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "flash_rig.h"

namespace velko {
namespace {

// One way for the procedure to end: how to provoke it and what must be seen afterwards. The loop
// below applies the same checks to every row, so a new exit needs a row and no new code.
struct ExitCase {
    const char* name;
    // Runs on a rig whose port is already open and whose terminal has been cleared, just before
    // the upload starts.
    std::function<void(FlashRig&)> setup;
    FlashExit exit;
    QString message;  // this exit's own message
    int error_beeps;  // all of them, the client's and the baud switch's included
    bool leave;       // LEAVE_PROGMODE sent
    // True as soon as the host writes anything at all to the board, a sync attempt included.
    bool reaches_board;
    bool port_open_after;
    QString last;  // the last message of the run
};

TEST(FlashExits, EachWayOutHasItsMessageBeepsAndCleanUp) {
    const Bytes five_pages = Noise(5 * 128 - 3);
    const auto image = [five_pages](FlashRig& r) { r.UseImage(five_pages); };
    const auto switched = [image](FlashRig& r) {
        image(r);
        r.app.s.blbaud = 57600;
    };
    const QString failed = "=== Flash: FAILED ===";
    const QString no_sync = "ERROR: No sync! DTR wired? BL baud=115200 correct?";
    const QString not_regular = "ERROR: HEX file is not a regular file!";
    const QString heard_nothing =
        "Flash: Nothing came back during the sync: wrong port, or the reset does not reach the "
        "board (DTR not wired? On a board without auto-reset press its reset button just after "
        "Flash)";
    const ExitCase cases[] = {
        {"no open port",
         [image](FlashRig& r) {
             image(r);
             r.port.close();
             r.app.serial_n = r.app.s.open_port = 0;
             r.ShowPortState();
         },
         FlashExit::no_port, "ERROR: Port not open!", 1, false, false, false,
         "ERROR: Port not open!"},
        {"no HEX file selected", [](FlashRig&) {}, FlashExit::no_hex_file,
         "ERROR: No HEX file selected!", 2, false, false, true, "ERROR: No HEX file selected!"},
        {"HEX file missing", [](FlashRig& r) { r.app.s.hexfile = r.dir.filePath("gone.hex"); },
         FlashExit::hex_missing, "ERROR: HEX file not found!", 1, false, false, true,
         "ERROR: HEX file not found!"},
        {"HEX path is a folder", [](FlashRig& r) { r.app.s.hexfile = r.dir.path(); },
         FlashExit::hex_missing, "ERROR: HEX file not found!", 1, false, false, true,
         "ERROR: HEX file not found!"},
        {"HEX path is a FIFO: looked at, never opened",
         [](FlashRig& r) {
             r.app.s.hexfile = r.dir.filePath("pipe.hex");
             ASSERT_EQ(::mkfifo(QFile::encodeName(r.app.s.hexfile).constData(), 0600), 0);
         },
         FlashExit::hex_not_regular, not_regular, 1, false, false, true, not_regular},
        {"HEX path is a device", [](FlashRig& r) { r.app.s.hexfile = "/dev/zero"; },
         FlashExit::hex_not_regular, not_regular, 1, false, false, true, not_regular},
        {"file without data (loader and procedure beep)",
         [](FlashRig& r) { r.UseHex("; nothing here\n" + kEnd + "\n"); }, FlashExit::parse_failed,
         "ERROR: HEX parse failed!", 2, false, false, true, "ERROR: HEX parse failed!"},
        {"baud switch failed (switch and procedure beep)",
         [switched](FlashRig& r) {
             switched(r);
             r.port.fail_set_baud = EINVAL;
             r.port.fail_opens = 5;
         },
         FlashExit::baud_switch_failed, "ERROR: Baud switch failed!", 2, false, false, false,
         "ERROR: Baud switch failed!"},
        {"no sync: six reply errors and three beeps of its own",
         [image](FlashRig& r) {
             image(r);
             r.board.silent = true;
         },
         FlashExit::no_sync, no_sync, 9, false, true, true, heard_nothing},
        {"no sync after a switch goes back silently",
         [switched](FlashRig& r) {
             switched(r);
             r.board.silent = true;
         },
         FlashExit::no_sync, "ERROR: No sync! DTR wired? BL baud=57600 correct?", 9, false, true,
         true, "Baud switched to 115200"},
        {"SET_DEVICE failed",
         [image](FlashRig& r) {
             image(r);
             r.board.scripted[stk::kSetDevice] = {kBadReply};
         },
         FlashExit::set_device_failed, "ERROR: SET_DEVICE failed!", 2, true, true, true,
         "STK: LeaveProgMode..."},
        {"ENTER_PROGMODE failed",
         [image](FlashRig& r) {
             image(r);
             r.board.scripted[stk::kEnterProgMode] = {kBadReply};
         },
         FlashExit::enter_progmode_failed, "ERROR: ENTER_PROGMODE failed!", 2, true, true, true,
         "STK: LeaveProgMode..."},
        {"LOAD_ADDRESS of page 3 failed",
         [image](FlashRig& r) {
             image(r);
             r.AnswerNth(stk::kLoadAddress, 3, kBadReply);
         },
         FlashExit::page_failed, "ERROR: LOAD_ADDRESS page 3", 2, true, true, true, failed},
        {"PROG_PAGE of page 2 failed",
         [image](FlashRig& r) {
             image(r);
             r.AnswerNth(stk::kProgPage, 2, kBadReply);
         },
         FlashExit::page_failed, "ERROR: PROG_PAGE page 2", 2, true, true, true, failed},
        {"page failed after a switch goes back with a message",
         [switched](FlashRig& r) {
             switched(r);
             r.AnswerNth(stk::kProgPage, 0, {});
         },
         FlashExit::page_failed, "Flash: Back to terminal baud 115200", 2, true, true, true,
         failed},
        {"all pages written", image, FlashExit::all_ok, "=== Flash: ALL 5 PAGES OK ===", 0, true,
         true, true, "Flash: 640 bytes in 0.0 s"},
        {"all pages written after a switch", switched, FlashExit::all_ok,
         "Flash: Back to terminal baud 115200", 0, true, true, true, "Flash: 640 bytes in 0.0 s"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        c.setup(r);
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        const QStringList messages = r.Messages();
        EXPECT_EQ(messages.value(0), "=== Flash: Start ===");
        EXPECT_TRUE(messages.contains(c.message)) << messages.join('\n').toStdString();
        EXPECT_EQ(messages.value(messages.size() - 1), c.last);
        EXPECT_EQ(r.ErrorBeeps(), c.error_beeps);
        EXPECT_EQ(r.tone.count(2535), c.exit == FlashExit::no_port ? 0 : 1);
        EXPECT_EQ(r.Count(stk::kLeaveProgMode) == 1, c.leave);
        EXPECT_EQ(!r.board.writes.empty(), c.reaches_board);
        EXPECT_FALSE(r.timers_ran_during_io);
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_EQ(r.app.s.open_port != 0, c.port_open_after);
        EXPECT_EQ(r.ShowsOpen(), c.port_open_after);
        if (c.port_open_after) {
            EXPECT_EQ(r.port.baud, 115200);
        }
    }
}

TEST(FlashUpload, WritesEveryMessageOfASmallUploadInOrder) {
    FlashRig r;
    const Bytes image = Noise(300);  // three pages, the last one padded with 0xFF
    r.UseImage(image);
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::all_ok);
    const QString path = r.app.s.hexfile;
    const QStringList expected{
        "=== Flash: Start ===",
        "Flash: Port OK = COM5",
        "Flash: HEX = " + path,
        "Flash: Timers stopped",
        "HEX: Init flash buffer...",
        "HEX: Opening: " + path,
        "HEX: Parsing...",
        "HEX: Parse OK, maxAddr=299",
        "HEX: 384 bytes, 3 pages",
        "Flash: 384 bytes, 3 pages (PageSize=128)",
        "Flash: DTR reset...",
        "Reset Arduino!",
        "Flash: Waiting 250ms for bootloader...",
        "Flash: Sync...",
        "STK: FlushRX...",
        "STK: GetSync attempt 1",
        "Flash: Sync OK",
        "STK: SetDevice...",
        "Flash: SetDevice OK",
        "STK: EnterProgMode...",
        "Flash: Programming mode active",
        "STK: ReadSign...",
        "STK: Sig = $1E $95 $F",
        "STK: Standard-Bootloader (Original Optiboot oder kompatibel)",
        "STK: ATmega328P, 32768 bytes flash, 128-byte pages",
        "Flash: Standard Bootloader, Seitengroesse: 128 Bytes",
        "Flash: Page 0 / 3",
        "STK: LeaveProgMode...",
        "=== Flash: ALL 3 PAGES OK ===",
        "Flash: 384 bytes in 0.0 s",  // the fake board answers at once
    };
    EXPECT_EQ(r.Messages(), expected);
    Bytes padded = image;
    padded.resize(384, 0xFF);
    ASSERT_EQ(r.board.pages.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(r.board.pages[p * 64],
                  Bytes(padded.begin() + p * 128, padded.begin() + p * 128 + 128));
    EXPECT_EQ(r.tone.calls.front().hz, 2535);
    EXPECT_EQ(r.tone.calls.front().ms, 50);
}

TEST(FlashUpload, FullNanoImageGoesOutPageByPageAtItsWordAddresses) {
    FlashRig r;
    const Bytes image = Noise(30720, 11);
    r.UseImage(image);
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::all_ok);
    EXPECT_EQ(report.pages, 240);
    EXPECT_EQ(report.pages_written, 240);
    EXPECT_TRUE(r.Messages().contains("Flash: 30720 bytes, 240 pages (PageSize=128)"));
    QStringList progress;
    // 240 pages give 30 progress lines, from page 0 to page 232.
    for (int p = 0; p < 240; p += 8) progress << "Flash: Page " + QString::number(p) + " / 240";
    EXPECT_EQ(r.MessagesStartingWith("Flash: Page "), progress);
    EXPECT_EQ(r.OkResult(), "=== Flash: ALL 240 PAGES OK ===");
    ASSERT_EQ(r.board.pages.size(), 240u);
    EXPECT_TRUE(r.board.pages.count(64));     // page 1
    EXPECT_TRUE(r.board.pages.count(15296));  // page 239
    Bytes flashed;
    // Joining the pages in the map's order gives back the image only if every page has both the
    // right content and the right address.
    for (const auto& [word, page] : r.board.pages)
        flashed.insert(flashed.end(), page.begin(), page.end());
    EXPECT_EQ(flashed, image);
    // Pages follow one another with no pause of the host's own.
    EXPECT_EQ(report.finished_ms - report.sync_ok_ms, 0);
}

TEST(FlashUpload, ResetsTheBoardThenWaits250MsBeforeTheFirstSync) {
    FlashRig r;
    r.UseImage(Noise(128));
    RunFlashProcedure(r.app);
    ASSERT_EQ(r.port.dtr.size(), 4u);
    // The first DTR change is the zero point: on at 0, off at 100, on at 150, off at 250 ms. The
    // first sync then leaves at 500 ms.
    const int64_t reset_at = r.port.dtr.front().at_ms;
    EXPECT_EQ(r.port.dtr.back().at_ms - reset_at, 250);  // 100 on, 50 off, 100 on
    EXPECT_FALSE(r.port.dtr.back().on);
    ASSERT_FALSE(r.write_times.empty());
    EXPECT_EQ(r.write_times.front() - r.port.dtr.back().at_ms, 250);
    EXPECT_EQ(r.board.commands.front(), (Bytes{stk::kGetSync, stk::kCrcEop}));
}

TEST(FlashUpload, SwitchesToTheBootloaderRateAndBack) {
    FlashRig r;
    r.UseImage(Noise(128));
    r.app.s.blbaud = 57600;
    const size_t opens = r.port.opens.size();
    int64_t baud_at_sync = 0;
    auto inner = r.port.on_write;
    r.port.on_write = [&](FakeSerialPort& p, std::span<const uint8_t> b) {
        if (baud_at_sync == 0) baud_at_sync = p.baud;
        inner(p, b);
    };
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    EXPECT_EQ(baud_at_sync, 57600);
    // The open port changes its rate twice and is never closed.
    ASSERT_EQ(r.port.baud_changes.size(), 2u);
    EXPECT_EQ(r.port.baud_changes[0].baud, 57600);
    EXPECT_EQ(r.port.baud_changes[1].baud, 115200);
    EXPECT_EQ(r.port.baud, 115200);
    EXPECT_EQ(r.port.opens.size(), opens);
    EXPECT_EQ(r.port.closes, 0);
    const QStringList m = r.Messages();
    const auto at = [&](const QString& s) { return m.indexOf(s); };
    EXPECT_LT(at("Flash: Switching to BL baud 57600"), at("Baud switched to 57600"));
    EXPECT_LT(at("Baud switched to 57600"), at("Flash: DTR reset..."));
    EXPECT_LT(at("STK: LeaveProgMode..."), at("Flash: Back to terminal baud 115200"));
    EXPECT_LT(at("Flash: Back to terminal baud 115200"), at("Baud switched to 115200"));
    EXPECT_EQ(r.OkResult(), "=== Flash: ALL 1 PAGES OK ===");
}

TEST(FlashUpload, WhatTheSketchSentBeforeTheUploadReachesTheTerminal) {
    FlashRig r;
    r.UseImage(Noise(128));
    // Waits unread in the port when the upload begins. It must be shown before the timers stop and
    // the receive buffer is flushed for the sync.
    r.port.feed(std::string("count 41\r\n"));
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    const QStringList m = r.Messages();
    // Messages() puts "?" before lines without the system prefix, and the "\r" remains because the
    // text is split at "\n".
    EXPECT_LT(m.indexOf("?count 41\r"), m.indexOf("Flash: Timers stopped"));
    // Needed beside the check above, which a missing line with its index of -1 would pass.
    EXPECT_GT(m.indexOf("?count 41\r"), 0);
}

TEST(FlashUpload, EqualRatesWriteNeitherSwitchMessage) {
    FlashRig r;
    r.UseImage(Noise(128));
    const size_t opens = r.port.opens.size();
    RunFlashProcedure(r.app);
    EXPECT_EQ(r.port.opens.size(), opens);
    EXPECT_TRUE(r.port.baud_changes.empty());
    EXPECT_TRUE(r.MessagesStartingWith("Flash: Switching").isEmpty());
    EXPECT_TRUE(r.MessagesStartingWith("Flash: Back").isEmpty());
    EXPECT_TRUE(r.MessagesStartingWith("Baud switched").isEmpty());
}

TEST(FlashUpload, FailedReturnToTheTerminalRateStillGivesTheResultAndAClosedPort) {
    FlashRig r;
    r.UseImage(Noise(256));
    r.app.s.blbaud = 57600;
    auto inner = r.port.on_write;
    r.port.on_write = [&](FakeSerialPort& p, std::span<const uint8_t> b) {
        inner(p, b);
        if (!r.board.commands.empty() && r.board.commands.back()[0] == stk::kLeaveProgMode) {
            p.fail_set_baud = EINVAL;
            p.fail_opens = 5;
        }
    };
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    const QStringList m = r.Messages();
    EXPECT_TRUE(m.contains("ERROR: Baud switch to 115200 failed!"));
    EXPECT_EQ(r.OkResult(), "=== Flash: ALL 2 PAGES OK ===");
    EXPECT_EQ(r.app.s.open_port, 0);
    EXPECT_FALSE(r.ShowsOpen());
    EXPECT_TRUE(r.TimersRunning());
}

TEST(FlashUpload, WithSystemMessagesOffOnlyTheBeepsRemain) {
    FlashRig r;
    r.UseImage(Noise(128));
    r.app.s.sysmsg = false;
    r.board.silent = true;
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::no_sync);
    EXPECT_TRUE(r.app.s.TerminalText.isEmpty());
    EXPECT_EQ(r.tone.count(2535), 1);
    EXPECT_EQ(r.ErrorBeeps(), 9);
}

}  // namespace
}  // namespace velko
