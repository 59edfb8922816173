// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

class MainWindow;

// The hex views on the window: the canvas's mouse, wheel and paint go to the
// core's hex views; what they say changed is shown here.
void ConnectHexCanvas(MainWindow& w);
// While a hex mode is on: the canvas and its scroll bar, at the core's
// position, the canvas repainted; otherwise the terminal view.
void ShowHexViews(MainWindow& w);

}  // namespace velko
