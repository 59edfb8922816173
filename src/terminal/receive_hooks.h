#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// Brings TerminalView up to TerminalText (no window: nothing to do).
void RefreshTerminalView(App& app);
// HEX View mode follows the end of the received text.
void ReceivedInHexView(App& app);

}  // namespace velko
