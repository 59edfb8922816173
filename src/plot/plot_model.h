// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "plot/line_parser.h"
#include "plot/sample_store.h"

namespace velko {

// What the plot knows: the series named so far and their samples.
class PlotModel {
public:
    explicit PlotModel(int64_t capacity = kPlotCapacity) : store_(capacity) {}

    // Received text in display form, as it arrives. Returns the text of a
    // system message to show once (the 17th series), else an empty text.
    QString Feed(QStringView text);
    // Forgets everything: names, samples (numbering starts at 0 again) and
    // any unfinished line.
    void Clear();

    const SampleStore& store() const { return store_; }
    const std::vector<QString>& names() const { return parser_.names(); }
    int series_count() const { return store_.series_count(); }

private:
    PlotLineParser parser_;
    SampleStore store_;
};

}  // namespace velko
