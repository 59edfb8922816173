// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <string>

#include "app/messages.h"
#include "fake_bootloader.h"
#include "flash/flash_host.h"
#include "flash/hex_file.h"
#include "flash/hex_image.h"
#include "hex_text.h"
#include "support/test_app.h"

namespace velko {
namespace {

QString Fixture(const char* name) {
    return QStringLiteral(VELKO_FIXTURES "/hex/") + name;
}

Bytes ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

// The upload's load of a file, reported as the upload reports it.
FlashImage Load(RecordedOutput& out, const QString& path, int64_t pagesize = 128) {
    const HexImageLoad load = LoadHexImageFile(path, pagesize);
    ReportHexLoad(out, load);
    return load.image;
}

struct LoadTest : ::testing::Test {
    RecordedOutput t;
    QTemporaryDir dir;

    QString Write(const char* name, const std::string& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
        return path;
    }
};

// Each fixture beside its binary from an independent converter (gaps filled
// with FF), starting at 'base'.
struct GoldenCase {
    const char* hex;
    const char* bin;
    int64_t base;
    int64_t size;
};

TEST_F(LoadTest, RealBuildsAndBootloadersLoadByteForByte) {
    const GoldenCase cases[] = {
        {"blink_328p.hex", "blink_328p.bin", 0, 256},
        {"boot_328p.hex", "boot_328p.bin", 0x7E00, 0x8080},
        {"boot_1280.hex", "boot_1280.bin", 0x1F000, 0x1F900},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.hex);
        const Bytes bin = ReadAll(Fixture(c.bin));
        const FlashImage image = Load(t, Fixture(c.hex));
        ASSERT_EQ(int64_t(image.size()), c.size);
        EXPECT_EQ(Bytes(image.begin(), image.begin() + c.base), Bytes(size_t(c.base), 0xFF));
        EXPECT_EQ(Bytes(image.begin() + c.base, image.begin() + c.base + int64_t(bin.size())), bin);
        EXPECT_EQ(Bytes(image.begin() + c.base + int64_t(bin.size()), image.end()),
                  Bytes(size_t(c.size - c.base - int64_t(bin.size())), 0xFF));
    }
    EXPECT_EQ(t.ErrorBeeps(), 0);
}

TEST_F(LoadTest, WritesItsProgressInOrder) {
    const QString path = Fixture("blink_328p.hex");
    EXPECT_EQ(Load(t, path).size(), 256u);
    EXPECT_EQ(t.Messages(),
              (QStringList{"HEX: Init flash buffer...", "HEX: Opening: " + path, "HEX: Parsing...",
                           "HEX: Parse OK, maxAddr=219", "HEX: 256 bytes, 2 pages"}));
}

TEST_F(LoadTest, ABuildThatReachesPast128KiBIsRefusedAfterParsing) {
    const QString path = Fixture("blink_above_128k.hex");
    EXPECT_TRUE(Load(t, path).empty());
    EXPECT_EQ(t.Messages().mid(3),
              (QStringList{"HEX: Parse OK, maxAddr=131167",
                           "ERROR: Image of 131200 bytes too large (max 131072)!"}));
    EXPECT_EQ(t.ErrorBeeps(), 1);
}

struct BadFileCase {
    const char* name;
    std::string content;
    QString error;
};

TEST_F(LoadTest, ADamagedFileFailsWithOneMessageAndTheErrorBeep) {
    std::string twelve;
    for (int i = 0; i < 11; ++i) twelve += Data(i * 16, Bytes(16, uint8_t(i))) + "\r\n";
    std::string bad = Data(0xB0, {1, 2});
    bad.back() = bad.back() == '0' ? '1' : '0';
    const BadFileCase cases[] = {
        {"bad checksum", twelve + bad + "\r\n" + kEnd + "\r\n", "ERROR: HEX line 12: bad checksum"},
        {"too short", twelve + bad.substr(0, 12) + "\r\n" + kEnd, "ERROR: HEX line 12: too short"},
        {"tab indent", twelve + "\t" + Data(0, {1}) + "\n" + kEnd,
         "ERROR: HEX line 12: not a HEX record"},
        {"unknown record type", twelve + Rec(0, 0x0A, {1}) + "\n" + kEnd,
         "ERROR: HEX line 12: unknown record type 0A"},
        {"truncated", twelve, "ERROR: HEX file truncated: no end-of-file record!"},
        {"no data", "\n" + kEnd + "\n", "ERROR: HEX file holds no data!"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedOutput fresh;
        const QString path = Write("bad.hex", c.content);
        EXPECT_TRUE(Load(fresh, path).empty());
        EXPECT_EQ(fresh.Messages(),
                  (QStringList{"HEX: Init flash buffer...", "HEX: Opening: " + path,
                               "HEX: Parsing...", c.error}));
        EXPECT_EQ(fresh.ErrorBeeps(), 1);
    }
}

TEST_F(LoadTest, OnlyARegularFileOfAtMost16MiBIsRead) {
    const QString fifo = dir.filePath("pipe.hex");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = Write("big.hex", "");
    ASSERT_TRUE(QFile::resize(big, kMaxHexFileBytes + 1));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.filePath("missing.hex"), "ERROR: HEX file not readable!"},
        {dir.path(), "ERROR: HEX file not readable!"},
        {"", "ERROR: HEX file not readable!"},
        {fifo, "ERROR: HEX file is not a regular file!"},
        {"/dev/null", "ERROR: HEX file is not a regular file!"},
        {big, "ERROR: HEX file larger than 16 MiB!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordedOutput fresh;
        EXPECT_TRUE(Load(fresh, c.path).empty());
        EXPECT_EQ(fresh.Messages().size(), 3);
        EXPECT_EQ(fresh.Messages().value(2), c.error);
        EXPECT_EQ(fresh.ErrorBeeps(), 1);
    }
}

TEST_F(LoadTest, AFileOfExactly16MiBIsStillRead) {
    std::string content = Data(0, {0x42}) + "\n" + kEnd + "\n";
    content.resize(size_t(kMaxHexFileBytes), 'x');  // ignored: after the end record
    const FlashImage image = Load(t, Write("full.hex", content));
    ASSERT_EQ(image.size(), 128u);
    EXPECT_EQ(image[0], 0x42);
}

TEST_F(LoadTest, ABadPageSizeIsRefusedBeforeTheFileIsOpened) {
    EXPECT_TRUE(Load(t, Fixture("blink_328p.hex"), 100).empty());
    EXPECT_EQ(t.Messages(),
              (QStringList{"HEX: Init flash buffer...",
                           "ERROR: PageSize=100 refused: must be 64, 128, 256 or 512!"}));
    EXPECT_EQ(t.ErrorBeeps(), 1);
}

TEST_F(LoadTest, PagesFollowThePageSizeSetting) {
    EXPECT_EQ(Load(t, Fixture("blink_328p.hex"), 512).size(), 512u);
    EXPECT_EQ(t.Messages().last(), "HEX: 512 bytes, 1 pages");
}

TEST_F(LoadTest, WithSystemMessagesOffAFailureOnlyBeeps) {
    TestApp program;  // the load's lines go where the program's system messages go
    program.app.s.sysmsg = false;
    AppFlashHost host(program.app);
    EXPECT_FALSE(ReportHexLoad(host, LoadHexImageFile(dir.filePath("missing.hex"), 128)));
    EXPECT_TRUE(program.app.s.TerminalText.isEmpty());
    EXPECT_EQ(program.tone.count(kErrorBeepHz), 1);
}

TEST(HexProblemText, NamesTheLineAndTheFault) {
    EXPECT_EQ(HexLineProblemText({12, HexIssue::bad_checksum}), "HEX line 12: bad checksum");
    EXPECT_EQ(HexLineProblemText({3, HexIssue::too_long}), "HEX line 3: too long");
    EXPECT_EQ(HexIssueText(HexIssue::bad_digit), "bad hex digit");
    EXPECT_EQ(HexLineProblemText({4, HexIssue::bad_type, 0x6}),
              "HEX line 4: unknown record type 06");
    EXPECT_EQ(HexLineProblemText({5, HexIssue::bad_type, 0xAB}),
              "HEX line 5: unknown record type AB");
}

}  // namespace
}  // namespace velko
