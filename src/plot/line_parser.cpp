#include "plot/line_parser.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "plot/plot_number.h"
#include "plot/sample_store.h"

namespace velko {

namespace {

// A line longer than this is no line a sketch prints to be plotted; it is
// dropped whole rather than let an endless stream without LF grow memory.
constexpr size_t kMaxLineChars = 4096;

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

}  // namespace

PlotLineParser::Fed PlotLineParser::Feed(QStringView text, const Sink& sink) {
    Fed fed;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\n') {
            if (!overlong_) ParseLine(fed, sink);
            line_.clear();
            overlong_ = false;
        } else if (c == u'\r' || overlong_) {
        } else if (line_.size() >= kMaxLineChars) {
            overlong_ = true;
        } else {
            // Display form is Latin-1; anything wider cannot be part of a
            // number and stands in names as '?'.
            line_.push_back(c < 0x100 ? char(c) : '?');
        }
    }
    return fed;
}

void PlotLineParser::Clear() {
    line_.clear();
    overlong_ = false;
    overflow_reported_ = false;
    keys_.clear();
    names_.clear();
}

void PlotLineParser::Assign(std::string_view name, double value, Fed& fed) {
    const auto at = std::find(keys_.begin(), keys_.end(), name);
    size_t s = size_t(at - keys_.begin());
    if (at == keys_.end()) {
        if (keys_.size() >= size_t(kPlotMaxSeries)) {
            if (!overflow_reported_) {
                overflow_reported_ = true;
                fed.overflow = QString::fromLatin1(name.data(), qsizetype(name.size()));
            }
            return;
        }
        keys_.emplace_back(name);
        names_.push_back(QString::fromLatin1(name.data(), qsizetype(name.size())));
        values_.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    values_[s] = value;
    line_has_value_ = true;
}

void PlotLineParser::ParseLine(Fed& fed, const Sink& sink) {
    values_.assign(keys_.size(), std::numeric_limits<double>::quiet_NaN());
    line_has_value_ = false;
    int bare = 0;
    std::string_view pending;  // a "name:" field waiting for its number
    const std::string_view line(line_);
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (i == start) break;
        const std::string_view field = line.substr(start, i - start);
        const size_t mark = field.find_first_of(":=");
        if (mark == std::string_view::npos) {
            if (const auto v = ParsePlotNumber(field)) {
                if (!pending.empty()) {
                    Assign(pending, *v, fed);
                } else {
                    char key[12];
                    const auto r = std::to_chars(key, key + sizeof key, ++bare);
                    Assign(std::string_view(key, size_t(r.ptr - key)), *v, fed);
                }
            }
            pending = {};
            continue;
        }
        const std::string_view name = field.substr(0, mark);
        const std::string_view value = field.substr(mark + 1);
        pending = {};
        if (name.empty()) continue;
        if (value.empty()) {
            pending = name;
        } else if (const auto v = ParsePlotNumber(value)) {
            Assign(name, *v, fed);
        }
    }
    if (!line_has_value_) return;
    ++fed.samples;
    sink(values_);
}

}  // namespace velko
