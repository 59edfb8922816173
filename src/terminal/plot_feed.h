// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include "app/app.h"

namespace velko {

// Ctrl+P: opens the plot in TerminalView's place, filled from RxText (so also
// from what the buffer file brought back), or closes it again.
void TogglePlot(App& app);
// Escape, and a hex view or the find bar wanting the place: the plot closes and
// what it held is dropped; TerminalView shows as if it had never been away.
void ClosePlot(App& app);
// The receive path: a chunk's display text, only while the plot is open.
void FeedPlot(App& app, const QString& text);
// Clear: the plot starts empty, its samples numbered from 0 again.
void ClearPlot(App& app);
// The popup's fixed range: "lowest highest" (blanks, commas or semicolons
// between), in either order; "0 0" is automatic again, as in the settings.
// False, reported with the error beep, when it is not two numbers.
bool SetPlotRange(App& app, QStringView text);

// Ctrl+E: the plotted data as CSV to a file the user picks; taken once the
// name is chosen, so what arrived meanwhile is in it.
void ExportPlotData(App& app);

}  // namespace velko
