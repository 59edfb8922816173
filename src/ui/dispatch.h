// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace velko {

class MainWindow;

// The main window's events, each carried to the operation that handles it.
void DispatchMenuEvent(MainWindow& w, int event);
void DispatchControlEvent(MainWindow& w, int control);
// A command sequence chosen from the Send button's popup, by its place (from 0).
void DispatchMacroChoice(MainWindow& w, size_t index);

}  // namespace velko
