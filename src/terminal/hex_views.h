// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"
#include "terminal/hex_view_look.h"

namespace velko {

enum class HexViewKind { none, traffic, received, flash };

// HEX View mode first, then Show-HEX, then HEX/ASCII.
HexViewKind ActiveHexView(const AppState& s);
bool HexModeActive(const AppState& s);
// The window laid the canvas out anew: 'rows' whole rows fit. The shown view
// is drawn again for them.
void HexCanvasResized(App& app, int64_t rows);

// Show-HEX has new data: its top line clamped to them, the scroll position
// set and the view drawn. Only the rows in sight are ever read.
void DrawFlashView(App& app);
// The receive path: HEX View shows the end of the received text.
void FollowReceivedEnd(App& app);
// Raw characters of received bytes and echoed lines, for the HEX/ASCII view,
// which follows them to the end while it shows.
void AppendTraffic(App& app, const QString& raw);

// Has the canvas shown while a hex mode is on, TerminalView otherwise.
void ShowHexSurface(App& app);
// Escape and Clear: leaves HEX View and Show-HEX (HEX/ASCII stays as it is).
void LeaveHexModes(App& app);
void ToggleHexAscii(App& app);
void ToggleHexView(App& app);
// Clear button and popup item 202: every received and traffic text emptied.
void ClearBuffers(App& app);
void SelectAllLines(App& app);
QString HexAsciiButtonCaption(const AppState& s);

// Canvas and scroll-bar input; 'row' counts canvas rows from the top (above
// it is negative).
void CanvasLeftDown(App& app, int64_t row, bool shift);
void CanvasMouseMoved(App& app, int64_t row);
void CanvasLeftUp(AppState& s);
void CanvasWheel(App& app, int notches);
void HexScrollBarMoved(App& app, int64_t top);
// Page Up/Down, Home, End while a hex mode is on.
enum class HexKey { page_up, page_down, home, end };
void HexPageKey(App& app, HexKey key);

HexViewLook ActiveViewLook(const AppState& s);

}  // namespace velko
