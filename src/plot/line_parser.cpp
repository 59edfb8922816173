// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/line_parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "plot/plot_number.h"
#include "plot/sample_store.h"

namespace velko {

namespace {

enum CharKind : uint8_t { kOther, kSeparator, kMark };

struct CharKinds {
    uint8_t of[256] = {};
    constexpr CharKinds() {
        of[uint8_t(' ')] = of[uint8_t('\t')] = of[uint8_t(',')] = of[uint8_t(';')] = kSeparator;
        of[uint8_t(':')] = of[uint8_t('=')] = kMark;
    }
};
// Indexed directly in the loops below, which see every received character.
constexpr CharKinds kKinds;

bool Same(const std::string& key, std::string_view name) {
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
}

// 'text' without its CRs, appended to 'out'.
void AppendWithoutCr(std::string_view text, std::string& out) {
    for (size_t at = 0; at < text.size();) {
        const size_t cr = text.find('\r', at);
        const size_t stop = cr == std::string_view::npos ? text.size() : cr;
        out.append(text.data() + at, stop - at);
        at = stop + 1;
    }
}

}  // namespace

PlotLineParser::Fed PlotLineParser::Feed(std::string_view all, const Sink& sink) {
    Fed fed;
    size_t at = 0;
    while (at < all.size()) {
        const size_t lf = all.find('\n', at);
        const bool ends = lf != std::string_view::npos;
        const std::string_view piece = all.substr(at, (ends ? lf : all.size()) - at);
        at = ends ? lf + 1 : all.size();
        line_bytes_ += piece.size();
        if (line_bytes_ > kPlotMaxLineBytes && !overlong_) {
            overlong_ = true;
            ++overlong_lines_;
        }
        if (overlong_) {
            line_.clear();
        } else if (ends && line_.empty() && piece.find('\r') == std::string_view::npos) {
            ParseLine(piece, fed, sink);  // the usual case: a whole line within the chunk
        } else {
            AppendWithoutCr(piece, line_);
            if (ends) ParseLine(line_, fed, sink);
        }
        if (ends) {
            line_.clear();
            line_bytes_ = 0;
            overlong_ = false;
        }
    }
    return fed;
}

void PlotLineParser::Clear() {
    line_.clear();
    line_bytes_ = 0;
    overlong_ = false;
    overlong_lines_ = 0;
    overflow_reported_ = false;
    keys_.clear();
    names_.clear();
    hint_ = 0;
}

void PlotLineParser::Assign(std::string_view name, double value, std::string_view text, Fed& fed) {
    size_t s = hint_;
    if (s >= keys_.size() || !Same(keys_[s], name)) {
        for (s = 0; s < keys_.size() && !Same(keys_[s], name);) ++s;
    }
    if (s == keys_.size()) {
        if (keys_.size() >= size_t(kPlotMaxSeries)) {
            if (!overflow_reported_) {
                overflow_reported_ = true;
                fed.overflow = QString::fromUtf8(name.data(), qsizetype(name.size()));
            }
            return;
        }
        keys_.emplace_back(name);
        // Invalid UTF-8 shows as the replacement character; the key keeps the
        // bytes, so two such names stay two series.
        names_.push_back(QString::fromUtf8(name.data(), qsizetype(name.size())));
        values_.push_back(std::numeric_limits<double>::quiet_NaN());
        texts_.emplace_back();
    }
    values_[s] = value;
    texts_[s] = text;
    hint_ = s + 1;
    line_has_value_ = true;
}

void PlotLineParser::ParseLine(std::string_view line, Fed& fed, const Sink& sink) {
    values_.assign(keys_.size(), std::numeric_limits<double>::quiet_NaN());
    texts_.assign(keys_.size(), std::string_view());
    line_has_value_ = false;
    hint_ = 0;
    int bare = 0;
    std::string_view pending;  // a "name:" field waiting for its number
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        while (p < end && kKinds.of[uint8_t(*p)] == kSeparator) ++p;
        if (p == end) break;
        const char* const start = p;
        const char* mark = nullptr;
        for (; p < end; ++p) {
            const uint8_t k = kKinds.of[uint8_t(*p)];
            if (k == kSeparator) break;
            if (k == kMark && !mark) mark = p;
        }
        if (!mark) {
            const std::string_view number(start, size_t(p - start));
            if (const auto v = ParsePlotNumber(number)) {
                if (!pending.empty()) {
                    Assign(pending, *v, number, fed);
                } else {
                    char key[12];
                    const auto r = std::to_chars(key, key + sizeof key, ++bare);
                    Assign(std::string_view(key, size_t(r.ptr - key)), *v, number, fed);
                }
            }
            pending = {};
            continue;
        }
        const std::string_view name(start, size_t(mark - start));
        const std::string_view value(mark + 1, size_t(p - mark - 1));
        pending = {};
        if (name.empty()) continue;
        if (value.empty()) {
            pending = name;
        } else if (const auto v = ParsePlotNumber(value)) {
            Assign(name, *v, value, fed);
        }
    }
    if (!line_has_value_) return;
    ++fed.samples;
    sink(values_, texts_);
}

}  // namespace velko
