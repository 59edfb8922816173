// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <string>

#include "app/terminal_text.h"
#include "support/recording_view.h"
#include "support/terminal_kinds.h"

namespace velko {
namespace {

// Appends of every kind and size, small ones and ones longer than what a cut
// keeps, against a model that cuts as the terminal text does: the kinds stay
// with their characters, whatever the cuts take.
TEST(AppendTerminal, EveryCharacterKeepsItsKindThroughFrontCuts) {
    RecordedApp app;
    std::string model;
    QRandomGenerator rng(12);
    for (int step = 0; step < 400; ++step) {
        const auto kind = TextKind(rng.bounded(3));
        const qsizetype n = step % 50 == 49 ? 150000 + rng.bounded(20000) : 1 + rng.bounded(4000);
        AppendTerminal(app, QString(n, QChar('a' + int(kind))), kind);
        model += Kinds("res"[int(kind)], n);
        if (model.size() > 200000) model.erase(0, model.size() - 150000);
        ASSERT_EQ(app.s.TerminalText.size(), qsizetype(model.size())) << "step " << step;
        ASSERT_EQ(KindsOf(app), model) << "step " << step;
        const int64_t first = app.terminal_appended - app.s.TerminalText.size();
        if (!app.terminal_runs.empty()) {  // nothing is kept of what was cut
            ASSERT_GE(app.terminal_runs.runs().front().start, first) << "step " << step;
        }
    }
}

TEST(TerminalText, WholeTextChangesKeepTheKindsRight) {
    RecordedApp app;
    AppendTerminal(app, "[SYS] a\n", TextKind::system);
    AppendTerminal(app, "rx");
    PutInFrontOfTerminal(app, "old\r\n");  // the buffer file's text at the start
    EXPECT_EQ(app.s.TerminalText, "old\r\n[SYS] a\nrx");
    EXPECT_EQ(KindsOf(app), Kinds('r', 5) + Kinds('s', 8) + Kinds('r', 2));
    EXPECT_EQ(app.recorded.terminal, app.s.TerminalText);
    AppendTerminal(app, "AT\n", TextKind::echo);
    EXPECT_EQ(KindsOf(app), Kinds('r', 5) + Kinds('s', 8) + Kinds('r', 2) + Kinds('e', 3));

    ReplaceTerminalText(app, "new");
    EXPECT_EQ(KindsOf(app), "rrr");
    AppendTerminal(app, "[SYS] b\n", TextKind::system);
    ClearTerminalText(app);
    EXPECT_TRUE(app.s.TerminalText.isEmpty());
    EXPECT_TRUE(app.terminal_runs.empty());
    EXPECT_TRUE(app.recorded.terminal.isEmpty());
    AppendTerminal(app, "q");
    EXPECT_EQ(KindsOf(app), "r");
}

}  // namespace
}  // namespace velko
