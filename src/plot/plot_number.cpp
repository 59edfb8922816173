// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_number.h"

#include <charconv>
#include <cstddef>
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

int FixedDecimals(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p < end && *p == '-') ++p;
    // The digits from the first that is not 0 on, in one pass.
    int significant = 0;
    auto digits = [&p, end, &significant] {
        for (; p < end && unsigned(*p - '0') < 10; ++p) {
            if (significant > 0 || *p != '0') ++significant;
        }
    };
    const char* const int_start = p;
    digits();
    const ptrdiff_t int_digits = p - int_start;
    if (int_digits == 0 || (int_digits > 1 && *int_start == '0')) return -1;
    int decimals = 0;
    if (p < end && *p == '.') {
        const char* const frac_start = ++p;
        digits();
        decimals = int(p - frac_start);
        if (decimals == 0 || decimals > kMaxFixedDecimals) return -1;
    }
    return p == end && significant <= 15 ? decimals : -1;
}

void AppendFixed(double value, int decimals, std::string& out) {
    // The longest: a sign, 309 integer digits, a dot and the decimals.
    char buf[320 + kMaxFixedDecimals];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

void AppendPlotNumber(double value, std::string& out) {
    char buf[32];  // the longest shortest form of a double is 24 characters
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

}  // namespace velko
