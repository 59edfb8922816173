// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"

namespace velko {

constexpr int kMaxComNumber = 255;

// The COM button: open the port the list has selected at termbaud, or close
// the open one.
void ToggleConnection(App& app);
// Opens COM n at termbaud as the COM button does: "Connecting..." on the
// button meanwhile and the open beep; the caller updates the title. 1 when open.
int OpenAtTermBaud(App& app, int64_t n);
// Opens COM n at 'baud' (five attempts, 150 ms apart); 1 when open.
int ConnectPort(App& app, int64_t n, int64_t baud);
// Closes the open port with "Port closed."; the caller updates the title.
void DisconnectPort(App& app);
// Closes the open port when its device is gone.
void CheckLostPort(App& app);
// Lists the ports present, keeping the selection by number.
void RefreshPortList(App& app);
void SelectPortInList(App& app, int64_t n);
// The user picked 'entry' in the port list.
void PortListChosen(App& app, const QString& entry);
// The COM number the port list has selected; before it was first made, com.
int64_t PortListCom(const App& app);

// How messages name COM n: "COMn", or the command line's own name for it.
QString PortName(const App& app, int64_t n);

// The COM number of a port-list entry: its text from the fourth character on.
int64_t ComFromEntry(const QString& entry);
// "COM n" plus the device description, as the list shows it.
QString PortListEntry(int64_t n, const QString& description);
// The COM button's caption: "Connecting...", or "COMn: Open" / "COMn: Close".
QString ComButtonCaption(const App& app);

}  // namespace velko
