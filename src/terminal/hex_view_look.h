// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace velko {

// How the active view shows its data, for the one that paints it; data is
// null when no hex mode is on.
struct HexViewLook {
    const QString* data = nullptr;
    int64_t base = 0;           // added to every offset (the flash view's start address)
    int dim = 0;                // the byte value drawn dark
    bool line_numbers = false;  // the received view's column at the right edge
    QString empty_text;         // shown when there are no data
    int64_t top = 0;            // line in the top row
};

}  // namespace velko
