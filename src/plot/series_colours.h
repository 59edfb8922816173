// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace velko {

// The pen of series 's' (0..15): sixteen colours that stay apart from each
// other and readable on the plot's black background.
QColor SeriesColour(int s);

}  // namespace velko
