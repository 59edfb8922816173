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
// "0.10000000000000001"), so exported values look as they were received.
void AppendPlotNumber(double value, std::string& out);

}  // namespace velko
