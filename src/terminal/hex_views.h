#pragma once

#include <QPainter>
#include <QPoint>

#include <cstdint>

#include "app/app.h"

namespace velko {

enum class HexViewKind { none, traffic, received, flash };

// HEX View mode first, then Show-HEX, then HEX/ASCII.
HexViewKind ActiveHexView(const AppState& s);
bool HexModeActive(const AppState& s);
// Whole 16-pixel rows of the canvas, at least one (0 without a window).
int64_t CanvasRows(const App& app);

// Clamp the view's top line to its data, set the scroll bar and repaint the
// canvas. Only the rows in sight are ever read.
void DrawTrafficView(App& app);
void DrawReceivedView(App& app);
void DrawFlashView(App& app);
void RedrawActiveView(App& app);
void ScrollActiveView(App& app, int64_t delta);
// line >= 0 puts it at the top; a negative line shows the last page.
void GotoActiveLine(App& app, int64_t line);
void FollowTrafficEnd(App& app);
void FollowReceivedEnd(App& app);

// Shows the canvas and scroll bar while a hex mode is on, TerminalView otherwise.
void ShowHexSurface(App& app);
// Escape and Clear: leaves HEX View and Show-HEX (HEX/ASCII stays as it is).
void LeaveHexModes(App& app);
void ToggleHexAscii(App& app);
void ToggleHexView(App& app);
// Clear button and popup item 202: every received and traffic text emptied.
void ClearBuffers(App& app);
void SelectAllLines(App& app);
QString HexAsciiButtonCaption(const AppState& s);

// Canvas and scroll-bar input.
void CanvasLeftDown(App& app, QPoint pos, bool shift);
void CanvasMouseMoved(App& app, QPoint pos);
void CanvasLeftUp(App& app);
void CanvasWheel(App& app, int notches);
void HexScrollBarMoved(App& app);
// Page Up/Down, Home, End while a hex mode is on.
void HexPageKey(App& app, int event);
// Paints the active view; the canvas's paint event calls it.
void PaintActiveView(App& app, QPainter& painter);

// Routes the canvas's signals to the operations above.
void ConnectHexViews(App& app);

}  // namespace velko
