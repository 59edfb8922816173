// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "plot/plot_model.h"

namespace velko {

// The kept samples as CSV (UTF-8, CR LF line ends like Velko's other files):
// "sample,<names in order of first appearance>", then one row per sample with
// its number and each series' value as the board wrote it, empty where the
// line had none. Samples are numbered from 0 since the plot was last cleared,
// so a row has the number the cursor line shows; once the oldest are dropped
// the first row has the number of the oldest kept.
QByteArray PlotCsv(const PlotModel& model);

}  // namespace velko
