// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/macro_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

namespace velko {
namespace {

using Kind = MacroStep::Kind;

// A step as the tests write it: "send ATZ", "pause 500", "wait 2000 OK".
std::string Shown(const MacroStep& s) {
    // For a wait or a send this shows the text as written in the file, escapes included; the
    // decoded bytes are in awaited and are checked apart.
    switch (s.kind) {
        case Kind::send:
            return "send " + s.text.toStdString();
        case Kind::pause:
            return "pause " + std::to_string(s.ms);
        case Kind::wait:
            return "wait " + std::to_string(s.ms) + " " + s.text.toStdString();
    }
    // Reached only by a kind outside the cases above; it keeps the function from ending without a
    // value.
    return {};
}

std::vector<std::string> Steps(const Macro& m) {
    std::vector<std::string> out;
    for (const MacroStep& s : m.steps) out.push_back(Shown(s));
    return out;
}

MacroFile Parse(const char* text) {
    // The view is made from a C string and so ends at the first NUL, which means test texts cannot
    // hold one.
    return ParseMacroFile(QByteArrayView(text));
}

TEST(ParseMacroFile, TheFixtureGivesItsSequencesAndOneProblemPerBadLine) {
    QFile f(QStringLiteral(VELKO_FIXTURES "/macros/velko_macros.tpx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const MacroFile file = ParseMacroFile(f.readAll());

    // Fatal on purpose, as the checks below index up to the fourth sequence. A count of four also
    // shows that the refused lines left no half-built sequence behind.
    ASSERT_EQ(file.macros.size(), 4u);
    EXPECT_EQ(file.macros[0].name, "init");
    EXPECT_EQ(Steps(file.macros[0]),
              (std::vector<std::string>{"send ATZ", "wait 2000 OK", "send AT+GMR", "pause 500",
                                        "send AT+CWMODE=1", "wait 1000 OK[0D][0A]"}));
    // The step's text keeps [0D][0A] as typed, while awaited holds the two bytes they stand for.
    EXPECT_EQ(file.macros[0].steps[5].awaited, "OK\r\n");
    EXPECT_EQ(file.macros[1].name, "wifi join");  // blanks inside a name stay, around it not
    EXPECT_EQ(Steps(file.macros[1]),
              (std::vector<std::string>{"send AT+CWJAP=\"net[7C]5\",\"pass word\"",
                                        "wait 8000 WIFI GOT IP"}));
    EXPECT_EQ(file.macros[2].name, "reset");
    // A send with nothing after it is a valid step with an empty text.
    EXPECT_EQ(Steps(file.macros[2]), (std::vector<std::string>{"send [03]", "pause 100", "send "}));
    EXPECT_EQ(file.macros[3].name, "tail");  // the last line needs no line end
    EXPECT_EQ(file.macros[3].steps[0].awaited, " >");
    // A pause may be 0 ms, while a wait has to be at least 1, as the messages below tell.
    EXPECT_EQ(file.macros[3].steps[1].ms, 0);

    struct Problem {
        int64_t line;
        const char* what;
    };
    // Lines count from 1. The message for a repeated name gives the line of the first use, and the
    // sequence defined there is the one kept, as the steps checked above show.
    const Problem expected[] = {
        {6, "the name \"init\" is taken on line 2"},
        {7, "no \"=\"; a sequence is NAME = STEP | STEP | ..."},
        {8, "no name before \"=\""},
        {9, "no steps after \"=\""},
        {10, "step 2 is empty"},
        {11, "step 1: \"sned\" is no step (send, pause or wait)"},
        {12, "step 1: pause takes milliseconds, 0 to 3600000"},
        {13, "step 1: pause takes milliseconds, 0 to 3600000"},
        {14, "step 1: wait takes milliseconds (1 to 3600000) and the text to wait for"},
        {15, "step 1: wait takes milliseconds (1 to 3600000) and the text to wait for"},
    };
    // Stops the test on a different count, so the loop cannot read past the end of problems.
    ASSERT_EQ(file.problems.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(file.problems[i].line, expected[i].line) << i;
        EXPECT_EQ(file.problems[i].what, expected[i].what) << "line " << expected[i].line;
    }
}

TEST(ParseMacroFile, StepsAndLines) {
    struct Case {
        const char* name;
        const char* text;
        // An empty list expects the whole sequence to be refused with exactly one problem, even
        // when an earlier step on the line was good, as in the trailing bar row.
        std::vector<std::string> steps;  // of the one sequence; empty: none taken
    };
    // Bars split the steps before escapes are decoded, so [7C] puts a bar into the text without
    // ending the step. In the same way [20] keeps a blank at either end, where a typed one would
    // be trimmed.
    const Case cases[] = {
        {"words in any case, tabs as blanks",
         "a =\tSEND x\t|\tPause 7 | wAiT 9 y z",
         {"send x", "pause 7", "wait 9 y z"}},
        {"an escape keeps a blank or a bar", "a = send [20]x[7C]y[20]", {"send [20]x[7C]y[20]"}},
        {"a semicolon inside a line is text",
         "a = send AT;+X ; not a comment",
         {"send AT;+X ; not a comment"}},
        {"a trailing bar is an empty step", "a = send x |", {}},
        {"a number with a sign is none", "a = pause +5", {}},
        {"a number with a unit is none", "a = pause 5ms", {}},
        {"an hour is the longest wait", "a = wait 3600000 x", {"wait 3600000 x"}},
        {"LF and CR alone end lines too", "\na = send x\r\rb", {"send x"}},
        {"a byte-order mark is no part of the name",
         "\xEF\xBB\xBF"
         "a = send x",
         {"send x"}},
    };
    for (const Case& c : cases) {
        const MacroFile file = Parse(c.text);
        if (c.steps.empty()) {
            EXPECT_TRUE(file.macros.empty()) << c.name;
            EXPECT_EQ(file.problems.size(), 1u) << c.name;
            continue;
        }
        // The number of problems is not checked for accepted rows: the one with lone CRs ends in a
        // line b, which has no equals sign.
        ASSERT_FALSE(file.macros.empty()) << c.name;
        EXPECT_EQ(file.macros[0].name, "a") << c.name;
        EXPECT_EQ(Steps(file.macros[0]), c.steps) << c.name;
    }
}

TEST(ParseMacroFile, LineNumbersCountEveryKindOfLineEnd) {
    const MacroFile file = Parse("a = send x\r\n\r\nb\nc = send y\rd\r\n");
    ASSERT_EQ(file.problems.size(), 2u);
    EXPECT_EQ(file.problems[0].line, 3);
    EXPECT_EQ(file.problems[1].line, 5);
    EXPECT_EQ(file.macros.size(), 2u);
}

TEST(ParseMacroFile, AwaitedTextIsItsBytes) {
    const MacroFile file = Parse("a = wait 5 [1B][5B]\xC3\xA9\xE2\x82\xAC");
    ASSERT_EQ(file.macros.size(), 1u);
    // The escapes give ESC and an opening bracket. The accented e and the euro sign, two and three
    // bytes in the UTF-8 file, become one code page byte each, 0xE9 and 0x80, so the awaited text
    // is four bytes long.
    EXPECT_EQ(file.macros[0].steps[0].awaited, "\x1B[\xE9\x80");
}

}  // namespace
}  // namespace velko
