// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_model.h"

namespace velko {

QString PlotModel::Feed(QStringView text) {
    const PlotLineParser::Fed fed = parser_.Feed(text, [this](std::span<const double> values) {
        while (store_.series_count() < int(values.size())) store_.AddSeries();
        store_.Append(values);
    });
    if (fed.overflow.isEmpty()) return {};
    return "Plot: more than " + QString::number(kPlotMaxSeries) + " series, \"" + fed.overflow +
           "\" and any further names are not plotted";
}

void PlotModel::Clear() {
    parser_.Clear();
    store_.Clear();
}

}  // namespace velko
