// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_model.h"

namespace velko {

QString PlotModel::Feed(std::string_view bytes) {
    const PlotLineParser::Fed fed = parser_.Feed(
        bytes, [this](std::span<const double> values, std::span<const std::string_view> texts) {
            while (store_.series_count() < int(values.size())) store_.AddSeries();
            store_.Append(values);
            texts_.Append(texts);
        });
    if (fed.overflow.isEmpty()) return {};
    return QStringLiteral("Plot: more than ") + QString::number(kPlotMaxSeries) +
           QStringLiteral(" series, \"") + fed.overflow +
           QStringLiteral("\" and any further names are not plotted");
}

void PlotModel::Clear() {
    parser_.Clear();
    store_.Clear();
    texts_.Clear();
}

}  // namespace velko
