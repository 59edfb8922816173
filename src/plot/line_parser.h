// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

// The longest line parsed, in bytes, CRs included. A longer one is no line a
// sketch prints to be plotted: it is counted and dropped whole rather than
// let an endless stream without LF grow memory.
constexpr size_t kPlotMaxLineBytes = 4096;

// Turns received bytes (in chunks as they arrive) into samples, one per line
// that holds a number. A line ends with LF; CR is ignored.
// Fields are separated by spaces, tabs, commas and semicolons:
// - "name:value" or "name=value" feeds the series "name" (split at the first
//   ':' or '='); a field "name:" or "name=" followed by a bare number field
//   feeds "name" with that number, so "Temp: 21.5" works as "Temp:21.5";
// - any other number (a bare number) feeds series "1", "2", ... by its
//   position among the bare numbers of the line: "1 2 3" gives 1=1 2=2 3=3,
//   "a:1 2" gives a=1 1=2, "t=5,7" gives t=5 1=7;
// - everything else (control bytes, words, "a:x") gives nothing.
// Names are one namespace: "5 2:7" gives 1=5 and 2=7. When a line feeds a
// series twice the later value counts. Series are numbered in the order
// their names first appeared; at most 16 are kept, later names are ignored.
// Names are the bytes as received, shown as UTF-8.
class PlotLineParser {
public:
    // Gets one line's values, values[s] for series s and NaN where the line had
    // none, and each value's text as received (empty where none), valid during
    // the call; the sizes are names().size() at that moment.
    using Sink = std::function<void(std::span<const double> values,
                                    std::span<const std::string_view> texts)>;

    struct Fed {
        int samples = 0;   // lines that gave a sample
        QString overflow;  // the first name beyond 16, once per Clear; else empty
    };

    // Parses every line that 'bytes' completes; an unfinished line waits for
    // the next chunk.
    Fed Feed(std::string_view bytes, const Sink& sink);
    // Forgets the series names, the count of overlong lines and any
    // unfinished line.
    void Clear();

    const std::vector<QString>& names() const { return names_; }
    // Lines longer than kPlotMaxLineBytes since the last Clear, counted as
    // soon as they grow beyond it.
    int64_t overlong_lines() const { return overlong_lines_; }

private:
    void ParseLine(std::string_view line, Fed& fed, const Sink& sink);
    void Assign(std::string_view name, double value, std::string_view text, Fed& fed);

    std::string line_;       // the unfinished line, without CR
    size_t line_bytes_ = 0;  // its length as received
    bool overlong_ = false;  // the current line outgrew its bound and is dropped
    int64_t overlong_lines_ = 0;
    bool overflow_reported_ = false;
    std::vector<std::string> keys_;  // the names as received, for lookup
    std::vector<QString> names_;
    std::vector<double> values_;
    std::vector<std::string_view> texts_;  // into the line being parsed
    size_t hint_ = 0;  // where the next name is looked for first: lines repeat their order
    bool line_has_value_ = false;
};

}  // namespace velko
