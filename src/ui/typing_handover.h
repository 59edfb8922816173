// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include "ui/terminal_view.h"

namespace velko {

// Printable keys typed while 'view' has the focus go to 'input', which takes
// the focus, so typing into the read-only view is not lost.
void HandTypingOver(TerminalView* view, QLineEdit* input);

}  // namespace velko
