// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads refused before their first page, uploads the settings' page size
// carries through, a board that goes silent, and what the view is asked to show meanwhile.
#include <gtest/gtest.h>

#include "flash/flash_procedure.h"
#include "flash/flash_read.h"
#include "flash_rig.h"

namespace velko {
namespace {

// An image and page size that must be turned down, either by the loader before the board is
// touched or after the signature has told which device it is.
struct RefusalCase {
    const char* name;
    int64_t pagesize;
    // Empty keeps the fake board's own signature, that of the ATmega328P.
    Bytes signature;
    Bytes image;
    // Address of the image's first byte. A high base makes a 16-byte image count as a large one,
    // because size runs from address 0.
    int64_t base;
    FlashExit exit;
    QString message;
};

// Every case runs with the bootloader at 57600 baud, so a refusal that
// depends only on the file shows it never moved the port off the terminal rate.
TEST(FlashRefusals, ImagesThatWouldBeWrittenWrongNeverReachAPage) {
    const QString boot =
        "ERROR: HEX data up to $%1 overwrites the bootloader: max 32256 bytes "
        "(up to $7DFF)!";
    const RefusalCase cases[] = {
        {"image beyond the 128 KiB a word address reaches",
         128,
         {},
         Noise(16),
         0x20000,
         FlashExit::parse_failed,
         "ERROR: Image of 131200 bytes too large (max 131072)!"},
        {"page size not a power of two",
         96,
         {},
         Noise(16),
         0,
         FlashExit::parse_failed,
         "ERROR: PageSize=96 refused: must be 64, 128, 256 or 512!"},
        {"image longer than the flash SET_DEVICE announces",
         128,
         {},
         Noise(16),
         0x8000,
         FlashExit::image_refused,
         "ERROR: Image of 32896 bytes exceeds the flash of 32768 bytes!"},
        {"longer than that flash, whatever chip would answer", 256, kMega2560, Noise(40960), 0,
         FlashExit::image_refused, "ERROR: Image of 40960 bytes exceeds the flash of 32768 bytes!"},
        {"the first bytes of the bootloader",
         128,
         {},
         Noise(16),
         0x7E00,
         FlashExit::image_refused,
         boot.arg("7E0F")},
        {"a whole 32 KiB image",
         128,
         {},
         Noise(32768),
         0,
         FlashExit::image_refused,
         boot.arg("7FFF")},
        {"into the bootloader with the extended one on the line", 128, kTpx, Noise(0x200), 0x7D00,
         FlashExit::image_refused, boot.arg("7EFF")},
        {"256-byte pages on the ATmega328P",
         256,
         {},
         Noise(16),
         0,
         FlashExit::device_refused,
         "ERROR: PageSize=256 does not match the ATmega328P's page size 128!"},
        {"64-byte pages on the ATmega328P",
         64,
         {},
         Noise(16),
         0,
         FlashExit::device_refused,
         "ERROR: PageSize=64 does not match the ATmega328P's page size 128!"},
        {"a 328P image on the ATmega168", 128, kMega168, Noise(30720), 0, FlashExit::device_refused,
         "ERROR: Image of 30720 bytes exceeds the ATmega168's flash of 16384 bytes!"},
        {"into the ATmega168's bootloader", 128, kMega168, Noise(16), 0x3E00,
         FlashExit::device_refused,
         "ERROR: HEX data up to $3E0F overwrites the ATmega168's bootloader: max 15872 bytes (up "
         "to $3DFF)!"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.app.s.blbaud = 57600;
        r.app.s.pagesize = c.pagesize;
        if (!c.signature.empty()) r.board.signature = c.signature;
        r.UseImage(c.image, c.base);
        const size_t opens = r.port.opens.size();
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, c.exit);
        EXPECT_TRUE(r.Messages().contains(c.message)) << r.Messages().join('\n').toStdString();
        EXPECT_EQ(r.Count(stk::kLoadAddress), 0);
        EXPECT_EQ(r.Count(stk::kProgPage), 0);
        EXPECT_TRUE(r.board.pages.empty());
        EXPECT_EQ(r.ErrorBeeps(), c.exit == FlashExit::parse_failed ? 2 : 1);
        if (c.exit == FlashExit::device_refused) {
            EXPECT_EQ(r.Count(stk::kLeaveProgMode), 1);
            EXPECT_EQ(r.Messages().last(), "=== Flash: FAILED ===");
        } else {
            // The sketch on the board runs on: no reset, no byte, no change of rate.
            EXPECT_TRUE(r.board.writes.empty());
            EXPECT_TRUE(r.port.dtr.empty());
            EXPECT_EQ(r.port.opens.size(), opens);
            EXPECT_TRUE(r.port.baud_changes.empty());
            EXPECT_EQ(r.Messages().last(), c.exit == FlashExit::parse_failed
                                               ? QStringLiteral("ERROR: HEX parse failed!")
                                               : c.message);
        }
        EXPECT_EQ(r.port.baud, 115200);
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_TRUE(r.ShowsOpen());
    }
}

TEST(FlashRefusals, RefusedAfterASwitchGoesBackToTheTerminalRate) {
    FlashRig r;
    r.app.s.blbaud = 57600;
    r.app.s.pagesize = 256;
    r.UseImage(Noise(16));
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::device_refused);
    EXPECT_TRUE(r.Messages().contains("Flash: Back to terminal baud 115200"));
    EXPECT_EQ(r.port.baud, 115200);
    EXPECT_TRUE(r.ShowsOpen());
}

// A board whose signature gives no page size or flash size to check against, so the configured
// page size has to be used as it is.
struct AcceptCase {
    const char* name;
    int64_t pagesize;
    Bytes signature;
    size_t image_bytes;
    QString page_message;
};

TEST(FlashRefusals, PageSizeFromTheSettingsHoldsWhereTheDeviceIsNotKnown) {
    const AcceptCase cases[] = {
        {"extended bootloader, 256-byte pages", 256, kTpx, 1024,
         "Flash: Seitengroesse aus Einstellung: 256 Bytes"},
        {"another chip, 256-byte pages", 256, kMega2560, 8192,
         "Flash: Standard Bootloader, Seitengroesse: 256 Bytes"},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlashRig r;
        r.app.s.pagesize = c.pagesize;
        r.board.signature = c.signature;
        const Bytes image = Noise(c.image_bytes);
        r.UseImage(image);
        const FlashReport report = RunFlashProcedure(r.app);
        EXPECT_EQ(report.exit, FlashExit::all_ok);
        EXPECT_TRUE(r.Messages().contains(c.page_message));
        const int64_t pages = int64_t(c.image_bytes) / c.pagesize;
        ASSERT_EQ(int64_t(r.board.pages.size()), pages);
        EXPECT_TRUE(r.board.pages.count((pages - 1) * c.pagesize / 2));
        EXPECT_EQ(r.ErrorBeeps(), 0);
    }
}

TEST(FlashRefusals, AFailedSignatureReadWarnsAndTheUploadGoesOn) {
    FlashRig r;
    // 256-byte pages would be refused on the ATmega328P: with no signature nothing can tell.
    r.app.s.pagesize = 256;
    r.UseImage(Noise(10 * 256));
    r.board.scripted[stk::kReadSign] = {{0x15}};
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::all_ok);
    const QStringList m = r.Messages();
    const int warned =
        m.indexOf("WARNING: Signature not read, image not checked against the device!");
    EXPECT_GT(warned, m.indexOf("STK_ReadSign: no INSYNC, got $15"));
    EXPECT_LT(warned, m.indexOf("Flash: Page 0 / 10"));
    EXPECT_EQ(r.OkResult(), "=== Flash: ALL 10 PAGES OK ===");
    EXPECT_EQ(r.ErrorBeeps(), 1);  // the client's
    EXPECT_EQ(r.board.pages.size(), 10u);
}

struct KindStep {
    const char* name;
    bool read;  // a flash read, else an upload
    Bytes signature;
    bool signature_lost;
    QString page_message;  // an upload's
    bool extended;
};

// A signature read that fails tells nothing about the bootloader: the upload's
// page-size line keeps to what the last read found, in an earlier upload or
// flash read as well.
TEST(FlashRefusals, AFailedSignatureReadKeepsWhatTheLastReadFoundOfTheBootloader) {
    const QString extended = "Flash: Seitengroesse aus Einstellung: 128 Bytes";
    const QString standard = "Flash: Standard Bootloader, Seitengroesse: 128 Bytes";
    const Bytes mega328p{0x1E, 0x95, 0x0F};
    const KindStep steps[] = {
        {"a read finds the extended one", true, kTpx, false, "", true},
        {"an upload whose signature is lost", false, kTpx, true, extended, true},
        {"an upload to a standard one", false, mega328p, false, standard, false},
        {"an upload whose signature is lost again", false, kTpx, true, standard, false},
    };
    FlashRig r;  // one program, one board after another
    r.UseImage(Noise(256));
    for (const KindStep& s : steps) {
        SCOPED_TRACE(s.name);
        r.app.s.TerminalText.clear();
        r.board.signature = s.signature;
        if (s.signature_lost) r.board.scripted[stk::kReadSign] = {{0x15}};
        if (s.read) {
            EXPECT_EQ(RunReadProcedure(r.app, r.dir.filePath("backup.hex")).exit, ReadExit::all_ok);
        } else {
            EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
            EXPECT_TRUE(r.Messages().contains(s.page_message));
        }
        EXPECT_EQ(r.app.s.extended_mode, s.extended);
    }
}

TEST(FlashPageFailure, ASilentBoardEndsTheLoopAtThatPage) {
    FlashRig r;
    r.UseImage(Noise(10 * 128));
    // Pages 0 to 5 are answered normally. For page 6 the in-sync byte comes and the closing byte
    // does not.
    r.AnswerNth(stk::kProgPage, 6, {stk::kInSync});
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::page_failed);
    EXPECT_EQ(report.pages_written, 6);
    const QStringList m = r.Messages();
    EXPECT_TRUE(m.contains("STK sync error: $14 $" + kNothing));
    EXPECT_TRUE(m.contains("ERROR: PROG_PAGE page 6"));
    // Addresses 0 to 6 were sent, the failed page's included, against six pages stored.
    EXPECT_EQ(r.Count(stk::kLoadAddress), 7);  // nothing after the failed page
    EXPECT_EQ(r.board.pages.size(), 6u);
    EXPECT_EQ(m.last(), "=== Flash: FAILED ===");
}

// While the upload holds the loop the view is asked to paint, between pages
// as the progress lines come, not only at the end.
TEST(FlashView, IsAskedToPaintDuringThePageLoop) {
    FlashRig r;
    r.UseImage(Noise(64 * 128));
    bool counting = false;
    int seen = 0, paints = 0;
    auto inner = r.port.on_write;
    r.port.on_write = [&](FakeSerialPort& p, std::span<const uint8_t> b) {
        // Paints asked for since the last write, while counting: from the first
        // page to leaving programming mode. Each page takes the board a tenth
        // of a second, so every progress line is due.
        const int now = r.view.count("paint");
        if (counting) paints += now - seen;
        seen = now;
        if (b[0] == stk::kLoadAddress) counting = true;
        if (b[0] == stk::kLeaveProgMode) counting = false;
        if (b.size() == 4 && b[0] == stk::kProgPage) r.clock.advance(100);
        inner(p, b);
    };
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    // Lines 8 to 56 each come 0.8 s after the one before; line 0 follows the
    // page-size line, painted just before.
    EXPECT_GE(paints, 7);
}

}  // namespace
}  // namespace velko
