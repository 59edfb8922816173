// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/print_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../flash/flash_rig.h"
#include "app/messages.h"
#include "app/terminal_text.h"
#include "support/captured_files.h"

namespace velko {
namespace {

using Printed = CapturedFiles;

TEST(PrintView, SystemMessagesBecomeLinesAndWhatTheBoardSentIsLeftOut) {
    Printed f;
    LinePrinter printer(f.out, f.err, false);
    RecordedApp app;
    PrintView view(app, printer);
    app.show_with(view);
    AppendTerminal(app, QStringLiteral("sketch line\r\npartial"));
    SystemMessage(app, "after a line the board left open");
    AppendTerminal(app, QStringLiteral("more [SYS] in the board's own text\r\n"));
    AppendTerminal(app, QStringLiteral("[SYS] a line the board sent\r\n"));
    SystemMessage(app, "two");
    SystemMessage(app, "three");
    // A long run without line ends is no message and does not pile up.
    AppendTerminal(app, QString(100000, u'x'));
    SystemMessage(app, "four");
    EXPECT_EQ(Contents(f.out),
              "after a line the board left open\n"
              "two\n"
              "three\n"
              "four\n");
    EXPECT_EQ(Contents(f.err), "");
}

// An upload on the scripted bootloader, shown as the command line shows it.
struct PrintedUpload : FlashRig {
    Printed f;
    LinePrinter printer{f.out, f.err, true};
    PrintView printed{app, printer};
    PrintTone silent{printer};
    PrintedUpload() {
        app.show_with(printed);
        app.p.tone = &silent;
        UseImage(Noise(5 * 128));
    }
};

TEST(PrintView, AFailedPageIsAnErrorLineOnBothAndTheProgressLineGoes) {
    PrintedUpload u;
    u.AnswerNth(0x64, 2, kBadReply);
    EXPECT_EQ(RunFlashProcedure(u.app).exit, FlashExit::page_failed);
    const std::string out = Contents(u.f.out);
    const std::string err = Contents(u.f.err);
    EXPECT_NE(out.find("=== Flash: Start ===\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[SYS]"), std::string::npos);
    EXPECT_NE(out.find("\r40 %  2 / 5 pages"), std::string::npos) << out;
    // Each error once on standard error, however often it beeped.
    EXPECT_EQ(err, "STK sync error: $14 $11\nERROR: PROG_PAGE page 2\n");
    // The progress line is wiped when the pages end: what follows is lines alone.
    const std::string after = out.substr(out.rfind('\r') + 1);
    EXPECT_EQ(after.rfind("STK: LeaveProgMode...\n", 0), 0u) << after;
    EXPECT_TRUE(after.ends_with("\n=== Flash: FAILED ===\n")) << after;
    EXPECT_GT(out.rfind('\r'), out.rfind("ERROR: PROG_PAGE page 2"));
}

TEST(PrintView, AGoodUploadPrintsNothingOnStandardError) {
    PrintedUpload u;
    EXPECT_EQ(RunFlashProcedure(u.app).exit, FlashExit::all_ok);
    EXPECT_EQ(Contents(u.f.err), "");
    EXPECT_NE(Contents(u.f.out).find("=== Flash: ALL 5 PAGES OK ===\n"), std::string::npos);
}

}  // namespace
}  // namespace velko
