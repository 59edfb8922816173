// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

#include "plot/line_parser.h"
#include "plot/sample_store.h"
#include "plot/value_texts.h"

namespace velko {

// What the plot knows: the series named so far, their samples and the texts
// the values came as.
class PlotModel {
public:
    explicit PlotModel(int64_t capacity = kPlotCapacity) : store_(capacity), texts_(capacity) {}

    // Received bytes, as they arrive. Returns the text of a system message to
    // show once (the 17th series), else an empty text.
    QString Feed(std::string_view bytes);
    // Forgets everything: names, samples (numbering starts at 0 again), the
    // count of overlong lines and any unfinished line.
    void Clear();

    const SampleStore& store() const { return store_; }
    const ValueTexts& texts() const { return texts_; }
    const std::vector<QString>& names() const { return parser_.names(); }
    int series_count() const { return store_.series_count(); }
    // Lines too long to be parsed (beyond kPlotMaxLineBytes), since the last Clear.
    int64_t overlong_lines() const { return parser_.overlong_lines(); }

private:
    PlotLineParser parser_;
    SampleStore store_;
    ValueTexts texts_;
};

}  // namespace velko
