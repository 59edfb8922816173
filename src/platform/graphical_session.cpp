// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/graphical_session.h"

#include <QtGlobal>

namespace velko {

// Looks for the first of three environment variables that isn't empty; one set to an empty string
// counts as missing.
bool GraphicalSessionGiven() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    }
    return false;
}

}  // namespace velko
