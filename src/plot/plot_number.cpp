#include "plot/plot_number.h"

#include <charconv>
#include <system_error>

namespace velko {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t SkipDigits(std::string_view s, size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
}

// True when all of 's' is the grammar above; from_chars alone would accept
// "inf", "nan" and a number followed by junk.
bool IsDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t int_start = i;
    i = SkipDigits(s, i);
    size_t digits = i - int_start;
    if (i < s.size() && s[i] == '.') {
        const size_t frac_start = ++i;
        i = SkipDigits(s, i);
        digits += i - frac_start;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t exp_start = i;
        i = SkipDigits(s, i);
        if (i == exp_start) return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<double> ParsePlotNumber(std::string_view text) {
    if (!IsDecimal(text)) return std::nullopt;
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
