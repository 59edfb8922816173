// SPDX-License-Identifier: GPL-3.0-or-later
// Velko's Flash button against the virtual Nano in real time: the real
// serial port on the board's pseudo-terminal, the real bootloader behind it.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <fstream>
#include <functional>
#include <iterator>

#include "board_rig.h"
#include "flash/flash_procedure.h"
#include "flash/hex_text.h"
#include "platform/serial_port.h"
#include "support/said_in_order.h"
#include "terminal/transmit.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"
#include "velko_board_paths.h"
#include "velko_e2e_paths.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko::e2e {
namespace {

// Upper bounds for a board in real time; each is met in a fraction of it.
constexpr int kGreetingMs = 15000;
constexpr int kAnswerMs = 5000;
const QString kDemoGreeting = QStringLiteral("Velko demo board ready");

std::vector<uint8_t> FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A good upload ends with its result and then the summary of the page loop.
QString OkResult(const QStringList& m, int64_t bytes) {
    const QRegularExpression summary("^Flash: " + QString::number(bytes) +
                                     " bytes in \\d+\\.\\d s( with the read-back)?, \\d+ bytes/s$");
    EXPECT_TRUE(summary.match(m.value(m.size() - 1)).hasMatch())
        << m.value(m.size() - 1).toStdString();
    return m.value(m.size() - 2);
}

using Resets = std::vector<std::string>;

// The resets after the first 'before' of 'all'.
Resets Since(const Resets& all, size_t before) {
    return {all.begin() + long(std::min(before, all.size())), all.end()};
}

// The reset pulse restarts the board into its bootloader, which answers the
// very first sync request: no failed attempt, no error beep.
void ExpectSyncAtTheFirstRequest(const QStringList& m, const FakeTone& tone) {
    EXPECT_TRUE(m.filter("STK sync error").isEmpty()) << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("STK: GetSync attempt 1"));
    EXPECT_FALSE(m.contains("STK: GetSync attempt 2"));
    EXPECT_EQ(tone.count(100), 0);
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + std::min(n, bytes.size())};
}

// The HEX file at 'path' with 'records' added before its end record, written
// to the working directory (the rig's own) as 'name'; its full path.
QString HexWith(const char* path, const std::string& records, const QString& name) {
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind(":00000001", 0) != 0) text += line + "\n";
    text += records + kEnd + "\n";
    std::ofstream(name.toStdString(), std::ios::binary) << text;
    return QDir::current().filePath(name);
}

// The real port, with a hook after every write: lets a test act at an exact
// point of the upload without watching the clock.
class TapPort : public SerialPort {
public:
    explicit TapPort(SerialPort& real) : real_(real) {}
    bool open(const std::string& device, int64_t baud) override { return real_.open(device, baud); }
    bool is_open() const override { return real_.is_open(); }
    void close() override { real_.close(); }
    bool set_baud(int64_t baud) override { return real_.set_baud(baud); }
    int bytes_waiting() override { return real_.bytes_waiting(); }
    int read(std::span<uint8_t> into) override { return real_.read(into); }
    int write(std::span<const uint8_t> bytes) override {
        const int put = real_.write(bytes);
        if (after_write) after_write(bytes);
        return put;
    }
    bool wait_readable(int timeout_ms) override { return real_.wait_readable(timeout_ms); }
    bool wait_writable(int timeout_ms) override { return real_.wait_writable(timeout_ms); }
    bool set_dtr(bool on) override { return real_.set_dtr(on); }
    bool hung_up() override { return real_.hung_up(); }
    int last_error() const override { return real_.last_error(); }

    std::function<void(std::span<const uint8_t>)> after_write;

private:
    SerialPort& real_;
};

TEST(FlashOnBoard, FullImageLandsInFlashAndTheNewSketchAnswersAtTheTerminalRate) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const std::vector<uint8_t> image = FileBytes(VELKO_E2E_IMAGE_BIN);
    ASSERT_EQ(image.size(), 30720u);

    const qsizetype before = v.app.s.RxText.size();
    const size_t resets = v.BoardResets().size();
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("Flash: 30720 bytes, 240 pages (PageSize=128)"));
    const qsizetype sig = m.indexOf("STK: Sig = $1E $95 $F");
    ASSERT_GT(sig, 0) << m.join('\n').toStdString();
    EXPECT_EQ(m.value(sig + 2), "STK: ATmega328P, 32768 bytes flash, 128-byte pages");
    EXPECT_TRUE(m.contains("Flash: Page 232 / 240"));
    EXPECT_EQ(OkResult(m, 30720), "=== Flash: ALL 240 PAGES OK ===") << m.join('\n').toStdString();
    ExpectSyncAtTheFirstRequest(m, v.tone);
    // DTR stood raised since the port opened: of the pulse's two rises only
    // the second is one, and it is the only reset.
    EXPECT_EQ(Since(v.BoardResets(), resets), Resets{"DTR raised"});
    EXPECT_TRUE(v.TimersRunning());
    EXPECT_EQ(v.app.s.open_port, kBoardCom);

    const std::vector<uint8_t> flash = v.Flash();
    ASSERT_EQ(flash.size(), 32768u);
    EXPECT_TRUE(Prefix(flash, image.size()) == image) << "flash differs from the image";

    // The uploaded sketch starts and talks at the terminal rate.
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
    const qsizetype greeted = v.app.s.RxText.size();
    SendLine(v.app, "echo flashed and back");
    EXPECT_TRUE(v.WaitForReceived("flashed and back", kAnswerMs, greeted));
}

// What is wrong with 'text' as the demo sketch's output from its start:
// its greeting, then "count N" for N = 1, 2, ... in whole lines; empty when
// nothing is. A byte of the bootloader's replies would break a line.
// 'tail_of_earlier': the text may start with the end of a greeting that the
// reset at the port's opening cut short (the board starts before Velko opens
// the port, as a real one does when plugged in).
std::string NotTheSketchsLines(QString text, bool tail_of_earlier = false) {
    if (tail_of_earlier) {
        const qsizetype greeting = text.indexOf(kDemoGreeting);
        if (greeting > 0) text = text.mid(greeting);
    }
    const QStringList lines = text.split("\r\n");
    if (lines.size() < 4 || !lines.back().isEmpty()) return "not whole lines";
    if (lines[0] != kDemoGreeting || lines[1] != "Type help for the commands.")
        return "no greeting";
    for (qsizetype i = 2; i + 1 < lines.size(); ++i)
        if (lines[i] != "count " + QString::number(i - 1)) return "line " + lines[i].toStdString();
    return {};
}

// The sketch prints before the upload and the new one after it, while the
// bootloader's replies go to the upload alone: the receive path and the
// upload read the same queue and never take each other's bytes.
TEST(FlashOnBoard, TheBoardsLinesAroundAnUploadStayWholeAndApartFromIt) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived("count 2\r\n", kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const QString before = v.app.s.RxText;
    EXPECT_EQ(NotTheSketchsLines(before, true), "") << before.toStdString();

    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_EQ(OkResult(m, 30720), "=== Flash: ALL 240 PAGES OK ===") << m.join('\n').toStdString();
    ASSERT_TRUE(v.WaitForReceived("count 2\r\n", kGreetingMs, before.size()));
    const QString& all = v.app.s.RxText;
    EXPECT_TRUE(all.startsWith(before)) << "the text before the upload changed";
    EXPECT_EQ(NotTheSketchsLines(all.mid(before.size())), "") << all.toStdString();
}

TEST(FlashOnBoard, BootloaderAtItsOwnRateSwitchesThereAndBack) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--bootloader-baud", "57600"}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.blbaud = 57600;
    v.app.s.hexfile = VELKO_BLINK2_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    ASSERT_FALSE(image.empty());

    const qsizetype before = v.app.s.RxText.size();
    const size_t resets = v.BoardResets().size();
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("Baud switched to 57600"));
    EXPECT_TRUE(m.contains("Flash: Back to terminal baud 115200"));
    ExpectSyncAtTheFirstRequest(m, v.tone);
    // The switches leave the port open: the pulse is the only reset.
    EXPECT_EQ(Since(v.BoardResets(), resets), Resets{"DTR raised"});
    EXPECT_EQ(OkResult(m, int64_t(image.size())),
              "=== Flash: ALL " + QString::number(image.size() / 128) + " PAGES OK ===")
        << m.join('\n').toStdString();
    EXPECT_TRUE(Prefix(v.Flash(), image.size()) == image);
    EXPECT_TRUE(v.WaitForReceived("Velko blink2 v2.0 ready", kGreetingMs, before));
}

TEST(FlashOnBoard, ABoardThatNeverAnswersGivesNoSyncAndTheTerminalGoesOn) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--mute"}, error)) << error;
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("STK: GetSync attempt 6"));
    EXPECT_EQ(m.value(m.size() - 2), "ERROR: No sync! DTR wired? BL baud=115200 correct?");
    EXPECT_EQ(m.value(m.size() - 1),
              "Flash: Nothing came back during the sync: wrong port, or the reset does not reach "
              "the board (DTR not wired? On a board without auto-reset press its reset button "
              "just after Flash)");
    EXPECT_EQ(v.tone.count(100), 6 + 3);  // one per failed attempt, three for the procedure
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_TRUE(v.port.is_open());
    EXPECT_TRUE(v.TimersRunning());
}

struct NoSyncOnBoardCase {
    const char* name;
    std::vector<std::string> board;
    int64_t blbaud;
    QString line;  // how the line after the no-sync message starts
    QString holds;
};

// The board's bootloader at one rate, Velko's at the other: the line after
// the failure tells the two ways round apart by what the board really sends.
TEST(FlashOnBoard, AFailedSyncSaysWhatTheBoardSentMeanwhile) {
    const NoSyncOnBoardCase cases[] = {
        // The bootloader takes the requests at the wrong rate for a bad
        // command and starts the sketch, which greets at the terminal rate.
        {"the bootloader at 57600, the sync at 115200",
         {"--bootloader-baud", "57600"},
         115200,
         "Flash: The sketch kept running: the reset did not happen, or the bootloader does not "
         "listen at 115200 baud; it sent \"",
         kDemoGreeting},
        // The same greeting, read at half its rate.
        {"the bootloader at 115200, the sync at 57600",
         {},
         57600,
         "Flash: ",
         " bytes came back that are not text: the board talks at another rate than 57600 baud; "
         "newer Nano bootloaders listen at 115200 (set BL-Baud to 115200, or blbaud = 115200 in "
         "velko.tpx)"},
    };
    for (const NoSyncOnBoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        VelkoOnBoard v;
        std::string error;
        ASSERT_TRUE(v.Start(c.board, error)) << error;
        v.app.s.blbaud = c.blbaud;
        v.app.s.hexfile = VELKO_BLINK2_HEX;
        const FlashReport report = RunFlashProcedure(v.app);
        EXPECT_EQ(report.exit, FlashExit::no_sync);
        const QStringList m = v.Messages();
        const qsizetype failed = m.indexOf(
            "ERROR: No sync! DTR wired? BL baud=" + QString::number(c.blbaud) + " correct?");
        ASSERT_GE(failed, 0) << m.join('\n').toStdString();
        const QString line = m.value(failed + 1);
        EXPECT_TRUE(line.startsWith(c.line)) << line.toStdString();
        EXPECT_TRUE(line.contains(c.holds)) << line.toStdString();
        EXPECT_EQ(v.app.s.open_port, kBoardCom);
        EXPECT_TRUE(v.TimersRunning());
    }
}

TEST(FlashOnBoard, ABoardThatStopsMidwayFailsAtThatPageAndKeepsTheOnesBefore) {
    constexpr int kStopAfter = 100;
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--stop-after-pages", std::to_string(kStopAfter)}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("ERROR: PROG_PAGE page " + QString::number(kStopAfter)))
        << m.join('\n').toStdString();
    EXPECT_FALSE(m.contains("Flash: Page 104 / 240"));
    EXPECT_EQ(m.value(m.size() - 1), "=== Flash: FAILED ===");
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_TRUE(v.port.is_open());
    EXPECT_TRUE(v.TimersRunning());
    EXPECT_TRUE(v.window.Button(kComButton)->text().endsWith(": Close"));
    const std::vector<uint8_t> flash = v.Flash();
    EXPECT_TRUE(Prefix(flash, kStopAfter * 128) == Prefix(image, kStopAfter * 128));
}

TEST(FlashOnBoard, VerifyReadsAGoodUploadBackFromTheBoard) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.verify = true;
    v.app.s.hexfile = VELKO_BLINK2_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    ASSERT_FALSE(image.empty());

    const qsizetype before = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    const qsizetype verified = m.indexOf("Flash: Verify OK");
    EXPECT_GT(verified, m.indexOf("Flash: Verify..."));
    EXPECT_LT(verified, m.indexOf("STK: LeaveProgMode..."));
    EXPECT_EQ(OkResult(m, int64_t(image.size())),
              "=== Flash: ALL " + QString::number(image.size() / 128) + " PAGES OK ===")
        << m.join('\n').toStdString();
    ExpectSyncAtTheFirstRequest(m, v.tone);
    EXPECT_TRUE(Prefix(v.Flash(), image.size()) == image);
    EXPECT_TRUE(v.WaitForReceived("Velko blink2 v2.0 ready", kGreetingMs, before));
}

TEST(FlashOnBoard, VerifyCatchesAPageTheBoardDroppedAtItsFirstWrongByte) {
    constexpr int kDropped = 100;
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--drop-page", std::to_string(kDropped)}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.verify = true;
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const std::vector<uint8_t> image = FileBytes(VELKO_E2E_IMAGE_BIN);
    ASSERT_EQ(image.size(), 30720u);
    // The dropped page reads back erased: the first byte that is not 0xFF differs.
    size_t first = kDropped * 128;
    while (first < size_t(kDropped + 1) * 128 && image[first] == 0xFF) ++first;
    ASSERT_LT(first, size_t(kDropped + 1) * 128) << "that page of the image is erased anyway";

    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    // Every page was answered as written: only the read-back finds the loss.
    EXPECT_TRUE(m.contains("Flash: Page 232 / 240"));
    EXPECT_TRUE(m.contains("ERROR: Verify failed at $" + QString::number(first, 16).toUpper()))
        << m.join('\n').toStdString();
    EXPECT_FALSE(m.contains("Flash: Verify OK"));
    EXPECT_EQ(m.value(m.size() - 1), "=== Flash: FAILED ===");
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_TRUE(v.TimersRunning());
    const std::vector<uint8_t> flash = v.Flash();
    ASSERT_EQ(flash.size(), 32768u);
    EXPECT_EQ(flash[first], 0xFF);
    EXPECT_TRUE(Prefix(flash, kDropped * 128) == Prefix(image, kDropped * 128));
}

TEST(FlashOnBoard, AnOldBootloaderAt57600IsFoundAtTheFallbackRate) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--bootloader-baud", "57600"}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    ASSERT_EQ(v.app.s.blbaud, 115200);
    v.app.s.blfallback = 57600;
    v.app.s.hexfile = VELKO_BLINK2_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    ASSERT_FALSE(image.empty());

    const qsizetype before = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    const QStringList m = v.Messages();
    const auto at = [&](const QString& s) { return m.indexOf(s); };
    EXPECT_GT(at("STK: GetSync attempt 6"), 0);
    EXPECT_LT(at("STK: GetSync attempt 6"),
              at("Flash: No sync at 115200 baud, trying blfallback 57600 baud"));
    EXPECT_LT(at("Baud switched to 57600"), at("Flash: Sync OK at 57600 baud (fallback)"));
    EXPECT_LT(at("Flash: Sync OK at 57600 baud (fallback)"),
              at("Flash: Back to terminal baud 115200"));
    EXPECT_EQ(OkResult(m, int64_t(image.size())),
              "=== Flash: ALL " + QString::number(image.size() / 128) + " PAGES OK ===")
        << m.join('\n').toStdString();
    EXPECT_TRUE(Prefix(v.Flash(), image.size()) == image);
    // The new sketch talks at the terminal rate again.
    EXPECT_TRUE(v.WaitForReceived("Velko blink2 v2.0 ready", kGreetingMs, before));
    EXPECT_TRUE(v.TimersRunning());
}

TEST(FlashOnBoard, AnImageIntoTheBootloaderIsRefusedAndTheBoardRunsAndSyncsOn) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    // The demo sketch with 16 bytes more where the bootloader starts.
    v.app.s.hexfile =
        HexWith(VELKO_DEMO_HEX, Data(0x7E00, std::vector<uint8_t>(16, 0)) + "\n", "into_boot.hex");
    const qsizetype before = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    QStringList m = v.Messages();
    EXPECT_EQ(m.value(m.size() - 1),
              "ERROR: HEX data up to $7E0F overwrites the bootloader: max 32256 bytes (up to "
              "$7DFF)!")
        << m.join('\n').toStdString();
    EXPECT_FALSE(m.contains("Reset Arduino!"));
    EXPECT_EQ(v.tone.count(100), 1);
    EXPECT_TRUE(v.TimersRunning());

    // The sketch was never reset: it answers at once, and greets no second time.
    SendLine(v.app, "echo still the demo");
    EXPECT_TRUE(v.WaitForReceived("still the demo", kAnswerMs, before));
    EXPECT_FALSE(v.app.s.RxText.mid(before).contains(kDemoGreeting));
    // And the bootloader is whole: the next upload syncs and lands.
    v.app.s.TerminalText.clear();
    v.app.s.hexfile = VELKO_BLINK2_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    const qsizetype flashed = v.app.s.RxText.size();
    DispatchControlEvent(v.window, kFlashButton);
    m = v.Messages();
    EXPECT_EQ(OkResult(m, int64_t(image.size())),
              "=== Flash: ALL " + QString::number(image.size() / 128) + " PAGES OK ===")
        << m.join('\n').toStdString();
    EXPECT_TRUE(Prefix(v.Flash(), image.size()) == image);
    EXPECT_TRUE(v.WaitForReceived("Velko blink2 v2.0 ready", kGreetingMs, flashed));
}

struct OldBootSpaceCase {
    const char* name;
    std::vector<std::string> board;  // the board's options
    int64_t blbaud;
    QStringList said;  // after the pages from $7800 were read back
    bool lands;        // the bytes at $7900 are on the board afterwards
};

// An image into $7800..$7DFF goes to the board and is read back: on a board
// with the 512-byte bootloader it lands; the older bootloader's locked 2 KiB
// section keeps those pages out, the read-back says so, the bootloader stays.
TEST(FlashOnBoard, AnImageReachingTheOlderBootloaderIsWrittenAndReadBack) {
    const OldBootSpaceCase cases[] = {
        {"the 512-byte bootloader",
         {},
         115200,
         {"Flash: Pages from $7800 read back OK", "STK: LeaveProgMode...",
          "=== Flash: ALL 243 PAGES OK ==="},
         true},
        {"the older 2 KiB bootloader",
         {"--bootloader", VELKO_OLD_BOOTLOADER_HEX},
         57600,
         {"ERROR: Verify failed at $7800",
          "Flash: Hint: the pages from $7800 did not take: this board's bootloader takes 2 KiB, "
          "images must end below $7800 (30720 bytes)",
          "STK: LeaveProgMode...", "=== Flash: FAILED ==="},
         false},
    };
    const std::vector<uint8_t> tail{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const OldBootSpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        VelkoOnBoard v;
        std::string error;
        ASSERT_TRUE(v.Start(c.board, error)) << error;
        ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
        const std::vector<uint8_t> before_flash = v.Flash();
        v.app.s.blbaud = c.blbaud;
        v.app.s.hexfile = HexWith(VELKO_E2E_IMAGE_HEX, Data(0x7900, tail) + "\n", "to_7900.hex");
        ASSERT_FALSE(v.app.s.verify);

        const qsizetype before = v.app.s.RxText.size();
        DispatchControlEvent(v.window, kFlashButton);
        QStringList said{
            "WARNING: HEX data up to $790F: Nanos with the older 2 KiB bootloader end "
            "at 30720 bytes ($77FF); those pages are read back after writing",
            "Flash: DTR reset...", "Flash: Page 240 / 243",
            "Flash: Reading the pages from $7800 back..."};
        ExpectSaidInOrder(v.Messages(), said + c.said);
        const std::vector<uint8_t> flash = v.Flash();
        ASSERT_EQ(flash.size(), 32768u);
        EXPECT_TRUE(Prefix(flash, 30720) == FileBytes(VELKO_E2E_IMAGE_BIN));
        if (c.lands)
            EXPECT_TRUE(std::vector<uint8_t>(flash.begin() + 0x7900, flash.begin() + 0x7910) ==
                        tail);
        else
            EXPECT_TRUE(std::vector<uint8_t>(flash.begin() + 0x7800, flash.end()) ==
                        std::vector<uint8_t>(before_flash.begin() + 0x7800, before_flash.end()))
                << "the boot section changed";
        EXPECT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
    }
}

TEST(FlashOnBoard, ABoardUnpluggedMidwayEndsTheUploadAtOnceWithTheLostPort) {
    constexpr int kUnplugAt = 40;
    VelkoOnBoard v;
    TapPort tap(v.port);
    v.app.p.port = &tap;
    // The rig closes its port through app.p.port when it ends, after the tap is gone.
    const struct Untap {
        App& app;
        SerialPort* real;
        ~Untap() { app.p.port = real; }
    } untap{v.app, &v.port};
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    int pages = 0;
    bool unplugged = false;
    tap.after_write = [&](std::span<const uint8_t> b) {
        if (b.size() == 4 && b[0] == 0x64 && ++pages == kUnplugAt) {
            v.StopBoard();
            unplugged = true;
        }
    };
    const FlashReport report = RunFlashProcedure(v.app);
    const QStringList m = v.Messages();
    EXPECT_EQ(report.exit, FlashExit::port_lost) << m.join('\n').toStdString();
    ASSERT_TRUE(unplugged);
    const QString lost =
        "WARNING: COM" + QString::number(kBoardCom) + " lost (USB disconnected) - port closed.";
    ExpectSaidInOrder(m, {lost,
                          "ERROR: Port lost, upload stopped after " +
                              QString::number(kUnplugAt - 1) + " of 240 pages!",
                          "=== Flash: FAILED ==="});
    EXPECT_EQ(m.value(m.size() - 1), "=== Flash: FAILED ===");
    // Nothing waited on the gone board.
    EXPECT_TRUE(m.filter("STK sync error").isEmpty()) << m.join('\n').toStdString();
    EXPECT_TRUE(m.filter("No sync").isEmpty());
    EXPECT_FALSE(m.contains("STK: LeaveProgMode..."));
    EXPECT_EQ(v.app.s.open_port, 0);
    EXPECT_FALSE(v.port.is_open());
    EXPECT_TRUE(v.window.Button(kComButton)->text().endsWith(": Open"));
    EXPECT_TRUE(v.TimersRunning());
}

}  // namespace
}  // namespace velko::e2e
