// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <fstream>

#include "flash/hex_file.h"
#include "flash/hex_text.h"
#include "flash/show_hex.h"
#include "session/startup.h"
#include "support/test_app.h"
#include "terminal/hex_views.h"

namespace velko {
namespace {

struct Started : TestApp {
    Started() {
        StartUpCore(app);
        app.s.TerminalText.clear();
        tone.calls.clear();
    }
    QString Fixture(const char* name) { return QStringLiteral(VELKO_FIXTURES "/hex/") + name; }
    QString Write(const char* name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
        return dir.filePath(name);
    }
    bool FlashViewShown() const { return app.s.showhex_mode && view.hex_shown; }
};

QByteArray Latin1(const QString& s) {
    return s.toLatin1();
}

TEST(ShowHex, RealFilesShowTheRangeTheyFill) {
    struct Case {
        const char* file;
        int64_t base;
        const char* message;
    };
    const Case cases[] = {
        {"boot_328p.hex", 0x7E00,
         "[SYS] Show HEX: boot_328p.hex  Start=$7E00  Ende=$8013  532 Bytes\n"},
        {"boot_1280.hex", 0x1F000,
         "[SYS] Show HEX: boot_1280.hex  Start=$1F000  Ende=$1F895  2198 Bytes\n"},
        {"blink_above_128k.hex", 0x1FF00,
         "[SYS] Show HEX: blink_above_128k.hex  Start=$1FF00  Ende=$2005F  352 Bytes\n"},
        {"blink_328p.hex", 0,
         "[SYS] Show HEX: blink_328p.hex  Start=$0000  Ende=$00DB  220 Bytes\n"},
    };
    for (const Case& c : cases) {
        Started t;
        t.app.s.hexfile = t.Fixture(c.file);
        ShowHexButton(t.app);
        EXPECT_EQ(t.app.s.TerminalText, QString::fromUtf8(c.message)) << c.file;
        EXPECT_EQ(t.app.s.FlashViewBase, c.base) << c.file;
        QFile bin(t.Fixture(c.file).replace(".hex", ".bin"));
        ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
        const QByteArray expected = bin.readAll();
        EXPECT_EQ(Latin1(t.app.s.FlashViewText), expected) << c.file;
        EXPECT_EQ(t.app.s.showhex_lines, (expected.size() + 15) / 16) << c.file;
        EXPECT_EQ(t.app.s.showhex_top, 0);
        EXPECT_TRUE(t.FlashViewShown()) << c.file;
        EXPECT_TRUE(t.view.title.contains("[SHOW-HEX]"));
        EXPECT_EQ(t.tone.count(2378), 1);
        EXPECT_EQ(t.tone.count(100), 0);
    }
}

TEST(ShowHex, RangeStartsAtALineAndKeepsGapsErased) {
    struct Case {
        const char* name;
        std::string file;
        int64_t base;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"data from 0x0105 to 0x01FF",
         Data(0x0105, std::vector<uint8_t>(16, 0x11)) + "\n" + Data(0x01FF, {0x22}) + "\n" + kEnd,
         0x0100,
         QByteArray(5, '\xFF') + QByteArray(16, '\x11') + QByteArray(0xFF - 0x15, '\xFF') + "\x22",
         "Start=$0100  Ende=$01FF  256 Bytes"},
        {"one byte at address 0", Data(0, {0x42}) + "\n" + kEnd, 0, "\x42",
         "Start=$0000  Ende=$0000  1 Bytes"},
    };
    for (const Case& c : cases) {
        Started t;
        t.app.s.hexfile = t.Write("f.hex", c.file);
        ShowHexFile(t.app);
        EXPECT_EQ(t.app.s.FlashViewBase, c.base) << c.name;
        EXPECT_EQ(Latin1(t.app.s.FlashViewText), c.bytes) << c.name;
        EXPECT_TRUE(t.app.s.TerminalText.contains(c.message)) << c.name;
    }
}

TEST(ShowHex, LinesTheUploaderRefusesAreShownAndNamed) {
    Started t;
    std::string bad = Data(0x10, {1, 2, 3, 4});
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';  // checksum off by a digit
    t.app.s.hexfile =
        t.Write("bad.hex", Data(0, {0xAA}) + "\r\n" + bad + "\r\n:0400200005\r\n" + kEnd + "\r\n");
    ShowHexFile(t.app);
    EXPECT_TRUE(t.FlashViewShown());
    EXPECT_EQ(Latin1(t.app.s.FlashViewText).left(0x14),
              "\xAA" + QByteArray(15, '\xFF') + "\x01\x02\x03\x04");
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Show HEX: HEX line 2: bad checksum\n"));
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Show HEX: HEX line 3: too short\n"));
}

TEST(ShowHex, FailuresLeaveTheModeAndViewAsTheyWere) {
    const char* not_regular = "[SYS] Show HEX: Keine normale Datei (FIFO oder Geraet)!\n";
    struct Case {
        const char* name;
        QString hexfile;  // "@x" = a file x written here
        std::string content;
        const char* message;
        int error_beeps;
    };
    const Case cases[] = {
        {"no file chosen", "", "", "[SYS] Show HEX: Keine HEX-Datei gewaehlt!\n", 1},
        {"missing file", "/no/such/file.hex", "", "[SYS] Show HEX: Datei nicht gefunden!\n", 1},
        {"a folder", "/", "", "[SYS] Show HEX: Datei nicht gefunden!\n", 1},
        {"no records", "@text.hex", "hello\nworld\n", "[SYS] Show HEX: Keine Daten gefunden!\n", 0},
        {"a FIFO, never opened", "@fifo", "", not_regular, 1},
        {"a device", "/dev/zero", "", not_regular, 1},
        {"a terminal", "/dev/tty", "", not_regular, 1},
        {"above 16 MiB", "@big", "", "[SYS] Show HEX: Datei zu gross (max 16 MiB)!\n", 1},
    };
    for (const Case& c : cases) {
        Started t;
        t.app.s.FlashViewText = "previous";
        t.app.s.hexfile = c.hexfile.startsWith('@') ? t.Write("text.hex", c.content) : c.hexfile;
        if (c.hexfile == "@fifo") {
            t.app.s.hexfile = t.dir.filePath("pipe.hex");
            ASSERT_EQ(::mkfifo(QFile::encodeName(t.app.s.hexfile).constData(), 0600), 0);
        }
        if (c.hexfile == "@big") {
            ASSERT_TRUE(QFile::resize(t.app.s.hexfile, kMaxHexFileBytes + 1));
        }
        ShowHexButton(t.app);
        EXPECT_EQ(t.app.s.TerminalText, c.message) << c.name;
        EXPECT_EQ(t.tone.count(100), c.error_beeps) << c.name;
        EXPECT_FALSE(t.app.s.showhex_mode) << c.name;
        EXPECT_EQ(t.app.s.FlashViewText, "previous") << c.name;
        EXPECT_TRUE(!t.view.hex_shown) << c.name;
    }
}

TEST(ShowHex, ButtonTogglesAndClosesHexView) {
    Started t;
    t.app.s.hexfile = t.Fixture("boot_328p.hex");
    ToggleHexView(t.app);
    t.app.s.TerminalText.clear();
    ShowHexButton(t.app);
    EXPECT_FALSE(t.app.s.hexview_mode);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Show HEX: HEX-View wurde geschlossen.\n"));
    EXPECT_TRUE(t.FlashViewShown());
    ShowHexButton(t.app);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Show HEX OFF\n"));
    EXPECT_FALSE(t.app.s.showhex_mode);
    EXPECT_TRUE(!t.view.hex_shown);
    EXPECT_FALSE(t.view.title.contains("[SHOW-HEX]"));
    EXPECT_EQ(t.app.s.FlashViewBase, 0x7E00);  // kept for the next time
}

TEST(ShowHex, ChoosingAFileReloadsOnlyAnOpenView) {
    Started t;
    t.ask.file_answers << t.Fixture("boot_328p.hex") << t.Fixture("boot_1280.hex") << "";
    ChooseHexFile(t.app);
    EXPECT_EQ(t.ask.asked_files,
              QStringList{"open|Select HEX file||Intel HEX (*.hex)|*.hex|All|*.*"});
    EXPECT_EQ(t.app.s.hexfile, t.Fixture("boot_328p.hex"));
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] HEX: " + t.Fixture("boot_328p.hex") + "\n");
    EXPECT_FALSE(t.app.s.showhex_mode);
    EXPECT_TRUE(t.view.title.contains("boot_328p.hex"));

    ShowHexButton(t.app);
    ChooseHexFile(t.app);  // while the view is open: reloaded at once
    EXPECT_EQ(t.app.s.FlashViewBase, 0x1F000);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("Start=$1F000  Ende=$1F895  2198 Bytes\n"));

    const QString before = t.app.s.TerminalText;
    ChooseHexFile(t.app);  // cancelled
    EXPECT_EQ(t.app.s.hexfile, t.Fixture("boot_1280.hex"));
    EXPECT_EQ(t.app.s.TerminalText, before);
}

}  // namespace
}  // namespace velko
