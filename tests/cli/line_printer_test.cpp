// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/line_printer.h"
#include "support/captured_files.h"
#include "support/pty_pair.h"

namespace velko {
namespace {

using Files = CapturedFiles;

// What the flash procedure says in an upload that fails at its second page.
void PlayFailedUpload(LinePrinter& p) {
    p.message("[SYS] === Flash: Start ===\n");
    p.message("Flash: Sync OK");
    p.progress("0 %  0 / 2 pages");
    p.message("[SYS] Flash: Page 0 / 2\n");
    p.progress("50 %  1 / 2 pages  7314 bytes/s  1 s left");
    p.message("ERROR: PROG_PAGE page 1");
    p.error_beep();
    p.progress("50 %  1 / 2 pages");
    p.end_progress();
    p.message("=== Flash: FAILED ===");
}

TEST(LinePrinter, MessagesAreLinesAndFailuresGoToStandardErrorToo) {
    Files f;
    LinePrinter p(f.out, f.err, false);
    PlayFailedUpload(p);
    p.message("ERROR: No sync! DTR wired? BL baud=115200 correct?");
    for (int i = 0; i < 3; ++i) p.error_beep();  // one line, however often it beeps
    p.error("velko: port not found: COM9 (/dev/ttyUSB8)");
    EXPECT_EQ(Contents(f.out),
              "=== Flash: Start ===\nFlash: Sync OK\nFlash: Page 0 / 2\nERROR: PROG_PAGE page 1\n"
              "=== Flash: FAILED ===\nERROR: No sync! DTR wired? BL baud=115200 correct?\n"
              "velko: port not found: COM9 (/dev/ttyUSB8)\n");
    EXPECT_EQ(Contents(f.err),
              "ERROR: PROG_PAGE page 1\nERROR: No sync! DTR wired? BL baud=115200 correct?\n"
              "velko: port not found: COM9 (/dev/ttyUSB8)\n");
}

TEST(LinePrinter, AGroupPutsEveryLineOfItsFailureOnStandardError) {
    Files f;
    LinePrinter p(f.out, f.err, false);
    p.message("before the group");
    p.begin_group();
    p.message("ERROR: COM9 @ 115200 failed to open! (WinErr=13: Permission denied)");
    p.message("No permission for the port: add your user to the dialout group");
    p.error_beep();
    p.error_beep();
    p.end_group();
    p.message("after it");
    p.message("ERROR: one line again");
    p.error_beep();
    EXPECT_EQ(Contents(f.err),
              "ERROR: COM9 @ 115200 failed to open! (WinErr=13: Permission denied)\n"
              "No permission for the port: add your user to the dialout group\n"
              "ERROR: one line again\n");
}

TEST(LinePrinter, OnATerminalTheProgressLineIsRewrittenBetweenTheMessages) {
    Files f;
    LinePrinter p(f.out, f.err, true);
    PlayFailedUpload(p);
    const std::string blank16 = "\r" + std::string(16, ' ') + "\r";
    const std::string blank41 = "\r" + std::string(41, ' ') + "\r";
    EXPECT_EQ(Contents(f.out), "=== Flash: Start ===\nFlash: Sync OK\n\r0 %  0 / 2 pages" +
                                   blank16 + "Flash: Page 0 / 2\n\r0 %  0 / 2 pages" +
                                   "\r50 %  1 / 2 pages  7314 bytes/s  1 s left" + blank41 +
                                   "ERROR: PROG_PAGE page 1\n" +
                                   "\r50 %  1 / 2 pages  7314 bytes/s  1 s left" +
                                   "\r50 %  1 / 2 pages" + std::string(24, ' ') + blank41 +
                                   "=== Flash: FAILED ===\n");
    EXPECT_EQ(Contents(f.err), "ERROR: PROG_PAGE page 1\n");
}

TEST(LinePrinter, AnErrorIsWrittenOnceWhenBothStreamsGoToOneFile) {
    std::FILE* both = std::tmpfile();
    std::FILE* again = fdopen(dup(fileno(both)), "w");
    {
        LinePrinter p(both, again, false);
        p.message("Flash: Sync...");
        p.message("STK sync error: $FFFFFFFFFFFFFFFF $FFFFFFFFFFFFFFFF");
        p.error_beep();
    }
    std::fflush(again);
    EXPECT_EQ(Contents(both),
              "Flash: Sync...\nSTK sync error: $FFFFFFFFFFFFFFFF $FFFFFFFFFFFFFFFF\n");
    std::fclose(again);
    std::fclose(both);
}

TEST(LinePrinter, OnlyATerminalCountsAsOne) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    std::FILE* tty = std::fopen(pty.slave_path.toLocal8Bit().constData(), "w");
    ASSERT_NE(tty, nullptr);
    EXPECT_TRUE(LinePrinter::IsTerminal(tty));
    std::fclose(tty);
    Files f;
    EXPECT_FALSE(LinePrinter::IsTerminal(f.out));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* pipe_end = fdopen(fds[1], "w");
    EXPECT_FALSE(LinePrinter::IsTerminal(pipe_end));
    std::fclose(pipe_end);
    ::close(fds[0]);
}

}  // namespace
}  // namespace velko
