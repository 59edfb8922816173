// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/sync_diagnosis.h"
#include "support/fixture.h"

namespace velko {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Capture(const char* name) {
    const QByteArray b = FixtureBytes(QStringLiteral("sync/") + name);
    return Bytes(b.begin(), b.end());
}

Bytes Of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

struct ClassCase {
    const char* name;
    Bytes heard;
    SyncHeard kind;
};

TEST(SyncDiagnosis, TellsSilenceTextAndNoiseApart) {
    const ClassCase cases[] = {
        {"silence", {}, SyncHeard::nothing},
        {"one stray NUL of the reset", {0x00}, SyncHeard::nothing},
        {"two stray bytes", {0x00, 0xFF}, SyncHeard::nothing},
        {"a counting sketch", Of("count 12\r\n"), SyncHeard::text},
        {"text behind a NUL of the reset", Of(std::string_view("\0count 12\r\n", 11)),
         SyncHeard::text},
        {"a short reply", Of("ok\r\n"), SyncHeard::text},
        {"tabs and line ends", Of("t=1\t2\r\n"), SyncHeard::text},
        {"nine bytes in ten printable", Of("count 1\x01\r\n"), SyncHeard::text},
        {"seven bytes in ten printable", Of("count\x01\x02\x03\r\n"), SyncHeard::noise},
        {"three bytes, one of them binary", Of("ab\x01"), SyncHeard::noise},
        {"a wrong-rate bootloader reply", {0x00, 0xE0, 0x00, 0xE0, 0x60, 0xE0}, SyncHeard::noise},
        {"UTF-8 text",
         Of("caf\xC3\xA9 \xC3\xA0 la carte, 21\xC2\xB0"
            "C\r\n"),
         SyncHeard::text},
        {"high bytes that are no UTF-8",
         Of("ab\xC3(\xE0\x60\xF8\xBF"
            "cd"),
         SyncHeard::noise},
        {"a UTF-8 lead byte cut off at the end", Of("temp 21\xC2"), SyncHeard::noise},
        {"the demo sketch heard at 57600", Capture("demo_heard_at_57600.bin"), SyncHeard::noise},
        {"the demo sketch at the host's rate", Capture("demo_heard_during_sync.bin"),
         SyncHeard::text},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifySyncBytes(c.heard), c.kind);
    }
}

struct TextCase {
    const char* name;
    Bytes heard;
    int64_t blbaud;
    RateSetting setting;
    QString line;
    int64_t also_tried = 0;
};

TEST(SyncDiagnosis, SaysWhatToFix) {
    const Bytes greeting = Capture("demo_heard_during_sync.bin");
    const Bytes noise = Capture("demo_heard_at_57600.bin");
    const TextCase cases[] = {
        {"silence",
         {},
         115200,
         RateSetting::window,
         "Flash: Nothing came back during the sync: wrong port, or the reset does not reach the "
         "board (DTR not wired? On a board without auto-reset press its reset button just after "
         "Flash)"},
        {"a stray byte, on the command line",
         {0x00},
         115200,
         RateSetting::command_line,
         "Flash: Nothing but 1 stray byte came back during the sync: wrong port, or the reset does "
         "not reach the board (DTR not wired? On a board without auto-reset press its reset button "
         "just after starting the upload)"},
        {"two stray bytes",
         {0xFF, 0xFF},
         115200,
         RateSetting::window,
         "Flash: Nothing but 2 stray bytes came back during the sync: wrong port, or the reset "
         "does not reach the board (DTR not wired? On a board without auto-reset press its reset "
         "button just after Flash)"},
        {"short text with control bytes made visible", Of(std::string_view("\0count 12\r\n", 11)),
         115200, RateSetting::window,
         "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
         "listen at 115200 baud; it sent \"[0]count 12[D][A]\""},
        {"UTF-8 shown as text",
         Of("t\t21\xC2\xB0"
            "C\r\n"),
         115200, RateSetting::window,
         "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
         "listen at 115200 baud; it sent \"t[9]21\u00B0C[D][A]\""},
        {"long text cut after 40 bytes", greeting, 57600, RateSetting::window,
         "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
         "listen at 57600 baud; it sent \"Velko demo board ready[D][A]Type help for th...\""},
        {"noise at the newer rate", noise, 115200, RateSetting::window,
         "Flash: 88 bytes came back that are not text: the board talks at another rate than "
         "115200 baud; older Nano bootloaders listen at 57600 (set BL-Baud to 57600, or blbaud = "
         "57600 in velko.tpx)"},
        {"noise at the older rate, on the command line", noise, 57600, RateSetting::command_line,
         "Flash: 88 bytes came back that are not text: the board talks at another rate than 57600 "
         "baud; newer Nano bootloaders listen at 115200 (--baud 115200, or blbaud = 115200 in "
         "velko.tpx)"},
        {"noise with the other Nano rate tried too", noise, 115200, RateSetting::window,
         "Flash: 88 bytes came back that are not text: the board talks at neither 115200 nor "
         "57600 baud (set BL-Baud to its bootloader's rate, or blbaud in velko.tpx)",
         57600},
        {"the same on the command line", noise, 57600, RateSetting::command_line,
         "Flash: 88 bytes came back that are not text: the board talks at neither 57600 nor "
         "115200 baud (--baud with its bootloader's rate, or blbaud in velko.tpx)",
         115200},
        {"noise with another second rate tried: the other Nano rate is still the advice", noise,
         115200, RateSetting::window,
         "Flash: 88 bytes came back that are not text: the board talks at another rate than "
         "115200 baud; older Nano bootloaders listen at 57600 (set BL-Baud to 57600, or blbaud = "
         "57600 in velko.tpx)",
         9600},
        {"text with the other rate tried is still the sketch's", greeting, 115200,
         RateSetting::window,
         "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
         "listen at 115200 baud; it sent \"Velko demo board ready[D][A]Type help for th...\"",
         57600},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            SyncDiagnosisText(c.heard, int64_t(c.heard.size()), c.blbaud, c.setting, c.also_tried),
            c.line);
    }
}

TEST(SyncDiagnosis, TheRecorderKeepsTheFirstBytesAndCountsThemAll) {
    SyncRecorder heard;
    heard.add(Of("count 1\r\n"));
    const Bytes noise(1000, 0xF8);
    heard.add(noise);
    heard.add(Of("count 2\r\n"));
    ASSERT_EQ(heard.bytes().size(), SyncRecorder::kKeptBytes);
    EXPECT_EQ(Bytes(heard.bytes().begin(), heard.bytes().begin() + 10), Of("count 1\r\n\xF8"));
    EXPECT_EQ(heard.total(), 1018);
    EXPECT_EQ(ClassifySyncBytes(heard.bytes()), SyncHeard::noise);
    EXPECT_TRUE(SyncDiagnosisText(heard.bytes(), heard.total(), 115200, RateSetting::window)
                    .startsWith("Flash: 1018 bytes came back that are not text"));
}

}  // namespace
}  // namespace velko
