// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

class MainWindow;

// The plot's keys, numbered after the find bar's Ctrl+F.
constexpr int kPlotKey = 120;        // Ctrl+P: the plot on and off
constexpr int kPlotPauseKey = 121;   // Ctrl+Space and Pause
constexpr int kPlotExportKey = 122;  // Ctrl+E
// The items of the plot's popup menu.
constexpr int kPlotFixedRange = 210;
constexpr int kPlotAutoRange = 211;
constexpr int kPlotSavePicture = 212;
constexpr int kPlotCopyPicture = 213;
constexpr int kPlotClear = 214;

// Whether the window takes a shortcut's key now: Ctrl+P always, the plot's
// other keys only while it is open, so with it closed they reach the focused
// control as they always did.
bool PlotTakesKey(bool plot_open, int event);

// The plot's share of the window's events: its keys and popup items, and while
// it is open Escape, Home, End, Page Up and Page Down. True when the event was
// the plot's; Ctrl+F closes the plot first and leaves the rest to the find bar.
bool DispatchPlotEvent(MainWindow& w, int event);
// A hex view asked for by its button takes the place back from the plot.
void PlotBeforeControl(MainWindow& w, int control);

// The core's plot_changed: PlotView made in TerminalView's place when the plot
// opens, dropped when it closes (the terminal or hex view shows again), else
// told of new samples.
void ShowPlot(MainWindow& w);
// TerminalView's place, the whole of it.
void PlacePlot(MainWindow& w);

}  // namespace velko
