// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// How a sent line's "[hh]" escapes go out: as typed, or each as its one byte.
enum class TxEscapes { as_typed, decoded };

// Queues 'text' plus the transmit line ending for the open port, echoes it
// into the terminal and traffic texts (while echo is on), hands it to the log
// and writes what the port takes now; the rest goes out in the background.
// With its escapes decoded, the echo and the log show the line's bytes in the
// display form of received bytes. A line that does not go out completely is
// reported when it ends; a line the full queue cannot take is reported and
// neither echoed nor logged. False when nothing was queued: no open port, or
// the queue was full.
bool SendLine(App& app, const QString& text, TxEscapes escapes = TxEscapes::as_typed);
// Return in the input line and the Send button: the line goes out (SendLine,
// its escapes decoded with the txescapes extra), enters the history as typed
// and ends its browsing.
void SendTypedLine(App& app, const QString& text);
// The Echo button: echo off or on again, told as "Echo: 0" or "Echo: 1".
void ToggleEcho(App& app);
// Caption of the Echo button for the current echo setting.
QString EchoButtonCaption(const AppState& s);

}  // namespace velko
