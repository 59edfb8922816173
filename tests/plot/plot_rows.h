// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "plot/plot_model.h"
#include "plot/plot_number.h"

namespace velko {

// Each kept sample as "name=value ..." for the series it has, in series order.
inline std::vector<std::string> Rows(const PlotModel& m) {
    std::vector<std::string> rows;
    const SampleStore& st = m.store();
    for (int64_t i = st.first(); i < st.end(); ++i) {
        std::string row;
        for (int s = 0; s < st.series_count(); ++s) {
            const double v = st.At(s, i);
            if (std::isnan(v)) continue;
            if (!row.empty()) row += ' ';
            row += m.names()[size_t(s)].toStdString() + '=';
            AppendPlotNumber(v, row);
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string Names(const PlotModel& m) {
    std::string out;
    for (const QString& n : m.names()) out += (out.empty() ? "" : ",") + n.toStdString();
    return out;
}

}  // namespace velko
