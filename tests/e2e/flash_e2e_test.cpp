// Velko's Flash button against the virtual Nano in real time: the real
// serial port on the board's pseudo-terminal, the real bootloader behind it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/dispatch.h"
#include "board_rig.h"
#include "terminal/transmit.h"
#include "ui/controls.h"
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

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
    return {bytes.begin(), bytes.begin() + std::min(n, bytes.size())};
}

TEST(FlashOnBoard, FullImageLandsInFlashAndTheNewSketchAnswersAtTheTerminalRate) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const std::vector<uint8_t> image = FileBytes(VELKO_E2E_IMAGE_BIN);
    ASSERT_EQ(image.size(), 30720u);

    const qsizetype before = v.app.s.RxText.size();
    DispatchControlEvent(v.app, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("Flash: 30720 bytes, 240 pages (PageSize=128)"));
    EXPECT_TRUE(m.contains("Flash: Page 232 / 240"));
    EXPECT_EQ(m.value(m.size() - 1), "=== Flash: ALL 240 PAGES OK ===")
        << m.join('\n').toStdString();
    // The running sketch takes the first sync request as its reset; that one
    // attempt may fail, nothing else.
    EXPECT_EQ(v.tone.count(100), m.filter("STK sync error: ").size());
    EXPECT_LE(v.tone.count(100), 1);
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
    DispatchControlEvent(v.app, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("Baud switched to 57600"));
    EXPECT_TRUE(m.contains("Flash: Back to terminal baud 115200"));
    EXPECT_EQ(m.value(m.size() - 1),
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
    DispatchControlEvent(v.app, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("STK: GetSync attempt 6"));
    EXPECT_EQ(m.value(m.size() - 1), "ERROR: No sync! DTR wired? BL baud=115200 correct?");
    EXPECT_EQ(v.tone.count(100), 6 + 3);  // one per failed attempt, three for the procedure
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_TRUE(v.port.is_open());
    EXPECT_TRUE(v.TimersRunning());
}

TEST(FlashOnBoard, ABoardThatStopsMidwayFailsAtThatPageAndKeepsTheOnesBefore) {
    constexpr int kStopAfter = 100;
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({"--stop-after-pages", std::to_string(kStopAfter)}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.hexfile = VELKO_E2E_IMAGE_HEX;
    const std::vector<uint8_t> image = ImageOfHexFile(v.app.s.hexfile);
    DispatchControlEvent(v.app, kFlashButton);
    const QStringList m = v.Messages();
    EXPECT_TRUE(m.contains("ERROR: PROG_PAGE page " + QString::number(kStopAfter)))
        << m.join('\n').toStdString();
    EXPECT_FALSE(m.contains("Flash: Page 104 / 240"));
    EXPECT_EQ(m.value(m.size() - 1), "=== Flash: FAILED ===");
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_TRUE(v.port.is_open());
    EXPECT_TRUE(v.TimersRunning());
    EXPECT_TRUE(v.app.w->Button(kComButton)->text().endsWith(": Close"));
    const std::vector<uint8_t> flash = v.Flash();
    EXPECT_TRUE(Prefix(flash, kStopAfter * 128) == Prefix(image, kStopAfter * 128));
}

}  // namespace
}  // namespace velko::e2e
