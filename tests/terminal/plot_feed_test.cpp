// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/plot_feed.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "plot/plot_model.h"
#include "support/test_app.h"
#include "terminal/hex_views.h"
#include "terminal/receive.h"

namespace velko {
namespace {

TEST(PlotFeed, ReceivingFeedsThePlotOnlyWhileItIsOpen) {
    TestApp t;
    t.OpenPort();
    t.port.feed("v:1\nv:2\n");
    PollReceive(t.app);
    EXPECT_EQ(t.app.plot, nullptr);
    EXPECT_EQ(t.view.count("plot"), 0);

    t.view.calls.clear();
    TogglePlot(t.app);
    ASSERT_TRUE(t.app.plot);
    EXPECT_TRUE(t.app.s.plot_mode);
    // Shown before it fills, so the window's view is there for the samples.
    EXPECT_EQ(t.view.calls, (std::vector<std::string>{"plot", "state", "plot", "focus"}));
    EXPECT_TRUE(t.view.title.endsWith(" [PLOT]"));
    // Both samples came in before the plot was opened: opening it fills the store from the text
    // already received.
    EXPECT_EQ(t.app.plot->store().end(), 2);

    // In HEX View mode, where received text reaches no terminal, too.
    t.app.s.hexview_mode = true;
    t.port.feed("v:3\n");
    PollReceive(t.app);
    EXPECT_EQ(t.app.plot->store().end(), 3);
    t.view.calls.clear();
    t.port.feed("no number\n");  // no sample: the view is not bothered
    PollReceive(t.app);
    EXPECT_EQ(t.view.count("plot"), 0);

    // Clearing empties the samples but leaves the plot open.
    ClearBuffers(t.app);
    ASSERT_TRUE(t.app.plot);
    EXPECT_EQ(t.app.plot->store().end(), 0);

    TogglePlot(t.app);
    EXPECT_EQ(t.app.plot, nullptr);
    EXPECT_FALSE(t.app.s.plot_mode);
    EXPECT_FALSE(t.view.plot_shown);
    EXPECT_FALSE(t.view.title.contains("[PLOT]"));
    ExportPlotData(t.app);  // closed: nothing to ask for
    EXPECT_TRUE(t.ask.asked_files.isEmpty());
}

TEST(PlotFeed, ALongRunCutAtItsFrontOpensWithoutItsBrokenFirstLine) {
    struct Case {
        qsizetype length;
        std::vector<QString> names;
    };
    // "temp:21.5" cut to "mp:21.5" once more than the most that is kept came;
    // up to that, what came is whole.
    const Case kCases[] = {{kRxTextCap + 1, {"temp"}}, {kRxTextCap, {"mp", "temp"}}};
    for (const Case& c : kCases) {
        TestApp t;
        t.OpenPort();
        // The first line is made to look like the remains of a cut "temp:21.5", so only the length
        // received can tell a broken line from a whole one named "mp".
        QByteArray received = "mp:21.5\n";
        while (received.size() < c.length) received += "temp:21.5\n";
        // At the cap nothing is dropped and "mp" is a real name. One character more pushes out the
        // leading "m", and the partial line that is left must not give a name.
        received.truncate(c.length);
        // Polled piece by piece with the plot closed, so the plot opened afterwards has only the
        // kept text to read.
        for (qsizetype at = 0; at < received.size(); at += 4096) {
            t.port.feed(received.mid(at, 4096).toStdString());
            PollReceive(t.app);
        }
        TogglePlot(t.app);
        EXPECT_EQ(t.app.plot->names(), c.names) << c.length;
    }
}

TEST(PlotFeed, FixedRangeTexts) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> range;  // none: refused
    };
    // Blank, tab, comma and semicolon all separate the two numbers, and their order does not
    // matter: "  5,-5 " gives -5 to 5. Anything but exactly two decimal numbers is refused.
    const Case kCases[] = {
        {"0 1023", std::pair(0.0, 1023.0)},
        {"  5,-5 ", std::pair(-5.0, 5.0)},
        {"-2.5;1e2", std::pair(-2.5, 100.0)},
        {"3\t3", std::pair(3.0, 3.0)},
        {"0 0", std::pair(0.0, 0.0)},  // automatic again
        {"1", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1 x", std::nullopt},
        {"", std::nullopt},
        {"0x10 2", std::nullopt},
    };
    for (const Case& c : kCases) {
        TestApp t;
        // A range that no case sets, so a refused text can be seen to leave both ends as they
        // were.
        t.app.s.plot_min = 7;
        t.app.s.plot_max = 8;
        const bool set = SetPlotRange(t.app, QString::fromLatin1(c.text));
        EXPECT_EQ(set, c.range.has_value()) << c.text;
        const std::pair<double, double> want = c.range.value_or(std::pair(7.0, 8.0));
        EXPECT_EQ(t.app.s.plot_min, want.first) << c.text;
        EXPECT_EQ(t.app.s.plot_max, want.second) << c.text;
        EXPECT_EQ(t.tone.count(100), set ? 0 : 1) << c.text;
        EXPECT_EQ(t.app.s.TerminalText.contains("[SYS] Plot range not changed"), !set) << c.text;
    }
}

TEST(PlotFeed, FixedRangeIsAskedOfferingTheShownOneAndSetOnlyWhenAnswered) {
    struct Case {
        const char* name;
        // A null string and an empty one are different answers: null is a cancel and stays silent,
        // while empty is an answer that is no range and is reported.
        QString answer;  // null: cancelled
        double lo, hi;   // the range afterwards
    };
    const Case kCases[] = {
        {"answered in either order", "50 -2.5", -2.5, 50},
        {"cancelled", QString(), 7, 8},
        {"not two numbers", "", 7, 8},
    };
    for (const Case& c : kCases) {
        TestApp t;
        t.app.s.plot_min = 7;
        t.app.s.plot_max = 8;
        t.ask.line_answers = {c.answer};
        // The values offered are these arguments, not the stored 7 and 8, so the prompt ends in
        // "-1.5 1023".
        const bool set = AskPlotRange(t.app, -1.5, 1023);
        EXPECT_EQ(t.ask.asked_lines, QStringList{"Plot range|Lowest and highest value:|-1.5 1023"})
            << c.name;
        // The one case that sets a range has -2.5 as its low end; the others keep 7, so a low end
        // other than 7 stands for success.
        EXPECT_EQ(set, c.lo != 7) << c.name;
        EXPECT_EQ(t.app.s.plot_min, c.lo) << c.name;
        EXPECT_EQ(t.app.s.plot_max, c.hi) << c.name;
        // A cancel says nothing; an answer that is no range is reported.
        EXPECT_EQ(t.app.s.TerminalText.contains("Plot range not changed"),
                  !c.answer.isNull() && !set)
            << c.name;
    }
    TestApp t;
    t.app.s.plot_min = -1;
    t.app.s.plot_max = 1;
    SetAutomaticPlotRange(t.app.s);
    // Both ends at 0 mean automatic, the same state that the text "0 0" gives.
    EXPECT_EQ(t.app.s.plot_min, 0);
    EXPECT_EQ(t.app.s.plot_max, 0);
}

}  // namespace
}  // namespace velko
