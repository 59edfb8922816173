// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include "app/app.h"

namespace velko {

// Ctrl+P: opens the plot in TerminalView's place, filled with what was
// received since the port was last opened or the plot cleared (not what the
// buffer file brought back, nor an earlier sketch's lines), or closes it again.
void TogglePlot(App& app);
// Escape, and a hex view or the find bar wanting the place: the plot closes and
// what it held is dropped; TerminalView shows as if it had never been away.
void ClosePlot(App& app);
// The receive path: a chunk's bytes as received, parsed into the plot while it
// is open (nothing otherwise); the 17th series is reported here, once for each
// opening of the plot.
void FeedPlot(App& app, QByteArrayView bytes);
// The poll tick: the plot is redrawn when a step between the ticks fed it.
void RedrawPlotIfBehind(App& app);
// Clear and the popup's "Clear plot": the plot starts empty, its samples
// numbered from 0 again, and so does its next opening.
void ClearPlot(App& app);
// The popup's fixed range: "lowest highest" (blanks, commas or semicolons
// between), in either order; "0 0" is automatic again, as in the settings.
// False, reported with the error beep, when it is not two numbers.
bool SetPlotRange(App& app, QStringView text);
// The popup's "Fixed range...": asks for the range, offering 'lo' and 'hi' (what
// the plot shows), and sets it as SetPlotRange does. False when the user
// cancelled or the answer was refused.
bool AskPlotRange(App& app, double lo, double hi);
// The popup's "Automatic range": no fixed range, as the settings keep it (both 0).
void SetAutomaticPlotRange(AppState& s);

// Ctrl+E: the plotted data as CSV to a file the user picks; taken once the
// name is chosen, so what arrived meanwhile is in it.
void ExportPlotData(App& app);

}  // namespace velko
