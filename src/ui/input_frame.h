// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace velko {

// Gives InputLine (#44FF00 on #000000) a frame that shows without the focus:
// the style draws its frame from the window's colour, and the window is black.
// Brighter while the line has the focus.
void FrameInputLine(QLineEdit* input);
// The find bar's field, framed the same way in the bar's own colour.
void FrameFindField(QLineEdit* edit);

}  // namespace velko
