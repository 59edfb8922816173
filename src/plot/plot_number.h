// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velko {

// A decimal number as sketches print it: an optional sign, digits with an
// optional fraction ("1.", ".5"), an optional exponent ("1e3", "1E-3").
// Anything else (inf, nan, hex, "1e", "--1", "1.2.3") is no number, and so is
// a value beyond the range of a double, which no plot could show.
std::optional<double> ParsePlotNumber(std::string_view text);

// Appends the shortest text that reads back as exactly 'value' ("0.1", not
// "0.10000000000000001").
void AppendPlotNumber(double value, std::string& out);

// The number of decimals when 'text' is a number exactly as 'value' written
// with that many decimals gives it back ("21.50" 2, "100000" 0, "-0" 0,
// "0.001" 3): an optional '-', no leading zero, a fraction of at least one
// digit after a '.', no exponent, at most 15 digits from the first one that
// is not 0 (what a double keeps of any decimal) and at most
// kMaxFixedDecimals decimals. -1 for any other text ("+2", ".5", "1.",
// "007", "-1.5e1", "3.14159265358979323846").
constexpr int kMaxFixedDecimals = 200;
int FixedDecimals(std::string_view text);
// Appends 'value' with 'decimals' decimals.
void AppendFixed(double value, int decimals, std::string& out);

}  // namespace velko
