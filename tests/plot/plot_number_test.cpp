// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "plot/plot_number.h"

namespace velko {
namespace {

TEST(PlotNumber, ReadsDecimalsAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } const cases[] = {
        {"0", 0.0},
        {"42", 42.0},
        {"+2", 2.0},
        {"-7", -7.0},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+.25", 0.25},
        {"3.25", 3.25},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"-1.5e+2", -150.0},
        {"007", 7.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-.", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"12abc", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"[1B]", std::nullopt},
        {"1e400", std::nullopt},  // beyond a double
        {"1e-400", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ParsePlotNumber(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.value) << c.text;
        }
    }
    const std::optional<double> minus_zero = ParsePlotNumber("-0");
    ASSERT_TRUE(minus_zero);
    EXPECT_TRUE(*minus_zero == 0 && std::signbit(*minus_zero));
}

TEST(PlotNumber, PrintsBackAsReceivedWherePossible) {
    struct Case {
        const char* received;
        const char* printed;
    } const cases[] = {
        {"0.1", "0.1"},
        {"1.50", "1.5"},
        {"-0", "-0"},
        {"+2", "2"},
        {"1e3", "1000"},
        {"23.45", "23.45"},
        {"123456789.123", "123456789.123"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"1E-3", "0.001"},
        {"-1.25e-7", "-1.25e-07"},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = ParsePlotNumber(c.received);
        ASSERT_TRUE(v) << c.received;
        std::string out = "x";
        AppendPlotNumber(*v, out);
        EXPECT_EQ(out, std::string("x") + c.printed) << c.received;
    }
}

TEST(PlotNumber, TextsThatAFixedNumberOfDecimalsGivesBack) {
    struct Case {
        const char* text;
        int decimals;
    } const cases[] = {
        {"0", 0},
        {"-0", 0},
        {"21.50", 2},
        {"100000", 0},
        {"-0.000", 3},
        {"0.001", 3},
        {"123456789012345", 0},  // 15 digits: what a double keeps
        {"0.000000000000000000001234", 24},
        {"1234567890.12345", 5},
        {"1234567890123456", -1},  // 16 digits
        {"1234567890.123456", -1},
        {"3.14159265358979323846", -1},
        {"+2", -1},
        {".5", -1},
        {"-.5", -1},
        {"1.", -1},
        {"007", -1},
        {"00.5", -1},
        {"-1.5e1", -1},
        {"1E-3", -1},
        {"", -1},
        {"-", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedDecimals(c.text), c.decimals) << c.text;
        if (c.decimals < 0) continue;
        std::string out;
        AppendFixed(*ParsePlotNumber(c.text), c.decimals, out);
        EXPECT_EQ(out, c.text);
    }
}

// Every text with up to 15 digits reads back the same once written with its
// decimals: drawn at random over signs, lengths and the place of the dot.
TEST(PlotNumber, AFixedTextIsWrittenBackAsItWasReceived) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit(0, 9), count(1, 15), zeros(0, 30);
    for (int round = 0; round < 200000; ++round) {
        std::string text = rng() % 2 ? "-" : "";
        const int digits = count(rng);
        const int before = std::uniform_int_distribution<int>(0, digits)(rng);
        if (before == 0) {
            text += "0.";
            text.append(size_t(zeros(rng) % 4 == 0 ? zeros(rng) : 0), '0');
        }
        for (int d = 0; d < digits; ++d) {
            if (d == before && before > 0) text += '.';
            text += char('0' + (d == 0 && before > 1 ? 1 + digit(rng) % 9 : digit(rng)));
        }
        if (text.back() == '.') text.pop_back();
        const int decimals = FixedDecimals(text);
        ASSERT_GE(decimals, 0) << text;
        std::string out;
        AppendFixed(*ParsePlotNumber(text), decimals, out);
        ASSERT_EQ(out, text);
    }
}

}  // namespace
}  // namespace velko
