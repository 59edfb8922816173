// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "terminal/ansi_filter.h"

namespace velko {
namespace {

// A style as "fg=RRGGBB bg=RRGGBB bold", only what it has.
std::string Describe(const TextStyle& s) {
    std::string out;
    auto colour = [&](const char* name, uint32_t c) {
        if (c == 0) return;
        if (!out.empty()) out += ' ';
        out += name + QString::number(c & 0xFFFFFF, 16).rightJustified(6, u'0').toStdString();
    };
    colour("fg=", s.fg);
    colour("bg=", s.bg);
    if (s.bold) out += out.empty() ? "bold" : " bold";
    return out;
}

// The shown text with each styled stretch as "{style|text}", so text, runs and
// styles are compared in one string.
std::string Marked(const ShownText& shown) {
    std::string out;
    int64_t at = 0;
    const std::string text = shown.text.toStdString();
    for (const TextRun& r : shown.runs) {
        EXPECT_GE(r.start, at) << "runs overlap or are out of order";
        EXPECT_EQ(r.kind, TextKind::received);
        out += text.substr(size_t(at), size_t(r.start - at));
        out += '{' + Describe(r.style) + '|' + text.substr(size_t(r.start), size_t(r.length)) + '}';
        at = r.end();
    }
    return out + text.substr(size_t(at));
}

ShownText FeedWhole(const std::string& bytes) {
    AnsiFilter f;
    ShownText out;
    f.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), out);
    f.Flush(out);
    return out;
}

// A byte at a time: a sequence split anywhere between reads is taken whole.
ShownText FeedBytes(const std::string& bytes) {
    AnsiFilter f;
    ShownText out;
    for (const char c : bytes) f.Feed(std::span(reinterpret_cast<const uint8_t*>(&c), 1), out);
    f.Flush(out);
    return out;
}

TEST(AnsiFilter, SequencesBecomeStylesAndLeaveTheText) {
    const std::string digits(200, '1');
    struct Case {
        const char* name;
        std::string in;
        std::string shown;
        bool cleared = false;
    } const cases[] = {
        {"plain text", "boot ok\r\n", "boot ok\r\n"},
        {"other bytes in display form", std::string("a\x07\xff\x00", 4), "a[7][FF][0]"},
        {"named colour and reset", "\x1b[31mred\x1b[0m ok", "{fg=d03030|red} ok"},
        {"empty parameter is reset", "\x1b[32mg\x1b[mn", "{fg=30c030|g}n"},
        {"bold on and off", "\x1b[1mB\x1b[22mn", "{bold|B}n"},
        {"bright and backgrounds", "\x1b[91;44ma\x1b[104mb",
         "{fg=ff5050 bg=3060e0|a}{fg=ff5050 bg=6090ff|b}"},
        {"several in one", "\x1b[1;33;40mW\x1b[39mx\x1b[49my",
         "{fg=d0b020 bg=000000 bold|W}{bg=000000 bold|x}{bold|y}"},
        {"256 colours: cube, grey, named", "\x1b[38;5;196ma\x1b[48;5;232mb\x1b[38;5;9mc",
         "{fg=ff0000|a}{fg=ff0000 bg=080808|b}{fg=ff5050 bg=080808|c}"},
        {"24-bit colour", "\x1b[38;2;1;2;3ma\x1b[48;2;250;128;0mb",
         "{fg=010203|a}{fg=010203 bg=fa8000|b}"},
        {"24-bit with colons, with and without colour space", "\x1b[38:2::1:2:3ma\x1b[38:2:4:5:6mb",
         "{fg=010203|a}{fg=040506|b}"},
        {"colour codes after a 24-bit one", "\x1b[38;2;1;2;3;1mx", "{fg=010203 bold|x}"},
        {"a colour cut short ends the list", "\x1b[38;5mx", "x"},
        {"cursor moves and erase line leave", "a\x1b[2Kb\x1b[10;5Hc\x1b[?25ld\x1b[Ae", "abcde"},
        {"two-byte escapes leave",
         "a\x1b"
         "7b\x1b(Bc",
         "abc"},
        {"a title up to BEL or ESC backslash", "\x1b]0;title\x07x\x1b]2;t\x1b\\y", "xy"},
        {"erase screen keeps what follows", "old\r\n\x1b[31mo\x1b[2J\x1b[Hnew", "{fg=d03030|new}",
         true},
        {"erase below is no erase screen", "ab\x1b[Jc\x1b[0Jd", "abcd"},
        {"a full reset clears and resets the look",
         "\x1b[31mold\x1b"
         "cnew",
         "new", true},
        {"a sequence broken by a line end shows", "\x1b[31\r\nx", "[1B][31\r\nx"},
        {"an ESC inside one begins the next", "\x1b[3\x1b[32mx", "[1B][3{fg=30c030|x}"},
        {"an unended sequence at the end shows", "ok\x1b[3", "ok[1B][3"},
        {"an overlong one shows whole", "\x1b[" + digits + "mx", "[1B][" + digits + "mx"},
    };
    for (const Case& c : cases) {
        const ShownText whole = FeedWhole(c.in);
        EXPECT_EQ(Marked(whole), c.shown) << c.name;
        EXPECT_EQ(whole.cleared, c.cleared) << c.name;
        const ShownText split = FeedBytes(c.in);
        EXPECT_EQ(Marked(split), c.shown) << c.name << ", a byte at a time";
        EXPECT_EQ(split.cleared, c.cleared) << c.name << ", a byte at a time";
    }
}

TEST(AnsiFilter, TheLookCarriesOverToTheNextRead) {
    AnsiFilter f;
    ShownText first, second;
    const std::string a = "\x1b[1;35mhead", b = "tail\x1b[0m.";
    f.Feed(std::span(reinterpret_cast<const uint8_t*>(a.data()), a.size()), first);
    f.Feed(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), second);
    EXPECT_EQ(Marked(first), "{fg=c040c0 bold|head}");
    EXPECT_EQ(Marked(second), "{fg=c040c0 bold|tail}.");
    EXPECT_TRUE(f.style().plain());
}

TEST(AnsiFilter, TheIndexedColoursAreTheStandardPalette) {
    struct Case {
        int index;
        uint32_t rgb;
    } const cases[] = {
        {16, 0x000000},  {21, 0x0000FF},  {46, 0x00FF00},  {196, 0xFF0000},
        {231, 0xFFFFFF}, {232, 0x080808}, {244, 0x808080}, {255, 0xEEEEEE},
    };
    for (const Case& c : cases) EXPECT_EQ(IndexedColour(c.index), 0xFF000000u | c.rgb) << c.index;
}

TEST(AnsiFilter, TheBufferFileFormReadsAsTheBytes) {
    // The buffer keeps ESC as "[1B]"; a board's own "[1B" without "]" stays text.
    const ShownText shown = FilterDisplayForm(u"[1B][31mred[1B][0m [1B[0m");
    EXPECT_EQ(Marked(shown), "{fg=d03030|red} [1B[0m");
}

}  // namespace
}  // namespace velko
