// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

class MainWindow;

// The main window's events, each carried to the operation that handles it.
void DispatchMenuEvent(MainWindow& w, int event);
void DispatchControlEvent(MainWindow& w, int control);

}  // namespace velko
