// SPDX-License-Identifier: GPL-3.0-or-later
// An upload started while a command sequence or a file goes out: neither may
// put a byte on the line once the bootloader has it.

#include <gtest/gtest.h>

#include <algorithm>

#include "flash_rig.h"
#include "session/timer_work.h"
#include "terminal/file_send.h"
#include "terminal/macros.h"

namespace velko {
namespace {

bool Contains(const std::vector<uint8_t>& bytes, const std::string& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The answer a sequence waits for is already in the port when Flash is
// pressed: the upload takes it in first, and the next line must not follow.
TEST(FlashWhileSending, ASequenceStopsBeforeTheBootloaderHasTheLine) {
    FlashRig r;
    r.UseImage(Noise(2 * 128));
    {
        QFile f(kMacroFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("boot = send HELLO | wait 60000 READY | send NEXTLINE\n");
    }
    LoadMacros(r.app);
    ASSERT_TRUE(RunMacro(r.app, 0));
    ASSERT_TRUE(Contains(r.port.written, "HELLO\r"));
    r.port.feed("READY\r\n");
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::all_ok);
    EXPECT_FALSE(Contains(r.port.written, "NEXTLINE"));
    EXPECT_FALSE(MacroRunning(r.app));
    EXPECT_TRUE(r.app.s.TerminalText.contains(
        "[SYS] Macro boot stopped at step 2/3: the bootloader takes the port\n"));
}

TEST(FlashWhileSending, AFileEndsIncompleteAtTheResetAndNothingOfItFollows) {
    FlashRig r;
    r.UseImage(Noise(2 * 128));
    const QString path = r.dir.filePath("f.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'Q'));
    }
    r.app.s.sendpace = 1000;
    StartFileSend(r.app, path);
    ASSERT_TRUE(FileSendRunning(r.app));
    const size_t before = size_t(std::count(r.port.written.begin(), r.port.written.end(), 'Q'));
    ASSERT_EQ(before, 50U);
    const FlashReport report = RunFlashProcedure(r.app);
    EXPECT_EQ(report.exit, FlashExit::all_ok);
    EXPECT_FALSE(FileSendRunning(r.app));
    EXPECT_TRUE(r.app.s.TerminalText.contains(
        "[SYS] ERROR: Send incomplete: f.bin: 50 of 5000 bytes written (the board was reset)\n"))
        << r.app.s.TerminalText.toStdString();
    const size_t after = r.port.written.size();
    r.clock.advance(5000);
    DispatchTimer(r.app, Timer::poll);
    EXPECT_EQ(r.port.written.size(), after) << "nothing of the file follows the upload";
}

}  // namespace
}  // namespace velko
