// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "support/recording_view.h"
#include "terminal/history.h"

namespace velko {
namespace {

class HistoryTest : public testing::Test {
protected:
    void SetUp() override {
        app.p.clock = &clock;
        app.p.tone = &tone;
    }
    void Add(const QString& line) { AddToHistory(app.s.CommandHistory, app.s.history_index, line); }
    std::optional<QString> Older() {
        return HistoryOlder(app.s.CommandHistory, app.s.history_index, &tone);
    }
    std::optional<QString> Newer() {
        return HistoryNewer(app.s.CommandHistory, app.s.history_index, &tone);
    }
    FakeClock clock;
    FakeTone tone{&clock};
    RecordedApp app;
};

QStringList Numbered(int n) {  // newest first: L<n> ... L1
    QStringList l;
    for (int i = n; i >= 1; --i) l << QString("L%1").arg(i);
    return l;
}

struct Step {
    char key;           // 'U' = Up, 'D' = Down
    const char* shown;  // InputLine afterwards; nullptr = left as it was
    int beep_hz;        // 0 = silent
};

struct BrowseCase {
    const char* name;
    QStringList history;
    std::vector<Step> steps;
};

TEST_F(HistoryTest, UpAndDownSequences) {
    const BrowseCase cases[] = {
        {"empty history does nothing, silently", {}, {{'U', nullptr, 0}, {'D', nullptr, 0}}},
        {"up walks older, stops at the oldest with a high beep",
         {"C", "B", "A"},
         {{'U', "C", 0}, {'U', "B", 0}, {'U', "A", 0}, {'U', "A", 2234}, {'U', "A", 2234}}},
        {"down walks newer, then empties with a low beep",
         {"C", "B", "A"},
         {{'U', "C", 0},
          {'U', "B", 0},
          {'U', "A", 0},
          {'D', "B", 0},
          {'D', "C", 0},
          {'D', "", 234},
          {'D', "", 234},
          {'U', "C", 0}}},
        {"down while not browsing empties and beeps low", {"C", "B"}, {{'D', "", 234}}},
        {"one entry", {"X"}, {{'U', "X", 0}, {'U', "X", 2234}, {'D', "", 234}}},
        {"blank entry from the file is shown as it is", {"  ", "A"}, {{'U', "  ", 0}}},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.s.CommandHistory = c.history;
        app.s.history_index = -1;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << " " << st.key);
            tone.calls.clear();
            const std::optional<QString> shown = st.key == 'U' ? Older() : Newer();
            if (st.shown == nullptr) {
                EXPECT_FALSE(shown.has_value());
            } else {
                ASSERT_TRUE(shown.has_value());
                EXPECT_EQ(*shown, QString(st.shown));
            }
            if (st.beep_hz == 0) {
                EXPECT_TRUE(tone.calls.empty());
            } else {
                ASSERT_EQ(tone.calls.size(), 1u);
                EXPECT_EQ(tone.calls[0].hz, st.beep_hz);
                EXPECT_EQ(tone.calls[0].ms, 11);
            }
        }
    }
}

TEST_F(HistoryTest, FullHistoryBrowsesToTheHundredthEntry) {
    app.s.CommandHistory = Numbered(100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Older(), QString("L%1").arg(100 - i));
    EXPECT_TRUE(tone.calls.empty());
    EXPECT_EQ(Older(), "L1");
    EXPECT_EQ(tone.count(2234), 1);
    EXPECT_EQ(app.s.history_index, 99);
    EXPECT_EQ(Newer(), "L2");
}

struct AddCase {
    const char* name;
    QStringList sent;
    QStringList history;  // newest first
};

TEST_F(HistoryTest, AddToHistoryKeepsNewestFirstWithoutRepeatsOrBlanks) {
    const AddCase cases[] = {
        {"same line twice is one entry", {"AT", "AT"}, {"AT"}},
        {"only a repeat of the newest is dropped", {"A", "B", "A"}, {"A", "B", "A"}},
        {"empty and blank lines are not kept", {"", "   ", "AT", " "}, {"AT"}},
        {"kept untrimmed, compared untrimmed", {"AT", " AT", " AT "}, {" AT ", " AT", "AT"}},
        {"compared case-sensitively", {"at", "AT"}, {"AT", "at"}},
        {"a tab is not a blank", {"\t"}, {"\t"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        app.s.CommandHistory.clear();
        for (const QString& line : c.sent) Add(line);
        EXPECT_EQ(app.s.CommandHistory, c.history);
    }
}

TEST_F(HistoryTest, HundredAndFirstLineDropsTheOldest) {
    for (int i = 1; i <= 101; ++i) Add(QString("L%1").arg(i));
    ASSERT_EQ(app.s.CommandHistory.size(), 100);
    EXPECT_EQ(app.s.CommandHistory.front(), "L101");
    EXPECT_EQ(app.s.CommandHistory.back(), "L2");
}

TEST_F(HistoryTest, OverlongLoadedHistoryIsCutByTheNextAddition) {
    app.s.CommandHistory = Numbered(150);
    Add("new");
    ASSERT_EQ(app.s.CommandHistory.size(), 100);
    EXPECT_EQ(app.s.CommandHistory.front(), "new");
    EXPECT_EQ(app.s.CommandHistory[1], "L150");
    EXPECT_EQ(app.s.CommandHistory.back(), "L52");
}

TEST_F(HistoryTest, AddingEndsBrowsing) {
    app.s.CommandHistory = {"B", "A"};
    Older();
    Older();
    ASSERT_EQ(app.s.history_index, 1);
    Add("C");
    EXPECT_EQ(app.s.history_index, -1);
    EXPECT_EQ(Older(), "C");
}

}  // namespace
}  // namespace velko
