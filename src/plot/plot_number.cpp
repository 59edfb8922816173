// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_number.h"

#include <charconv>
#include <system_error>

namespace velko {

namespace {

// True when all of [p, end) is the grammar above; from_chars alone would
// accept "inf", "nan" and a number followed by junk.
bool IsDecimal(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const int_start = p;
    while (p < end && unsigned(*p - '0') < 10) ++p;
    bool digits = p != int_start;
    if (p < end && *p == '.') {
        const char* const frac_start = ++p;
        while (p < end && unsigned(*p - '0') < 10) ++p;
        digits = digits || p != frac_start;
    }
    if (!digits) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* const exp_start = p;
        while (p < end && unsigned(*p - '0') < 10) ++p;
        if (p == exp_start) return false;
    }
    return p == end;
}

}  // namespace

std::optional<double> ParsePlotNumber(std::string_view text) {
    if (!IsDecimal(text.data(), text.data() + text.size())) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes only '-'
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

void AppendPlotNumber(double value, std::string& out) {
    char buf[32];  // the longest shortest form of a double is 24 characters
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

}  // namespace velko
