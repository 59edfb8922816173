#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"

namespace velko {

constexpr int kMaxComNumber = 255;

// The COM button: open the chosen port at termbaud, or close the open one.
void ToggleConnection(App& app);
// Opens COM n at termbaud as the COM button does: "Connecting..." caption and
// the open beep; the caller updates button and title. 1 when open.
int OpenAtTermBaud(App& app, int64_t n);
// Opens COM n at 'baud' (five attempts, 150 ms apart); 1 when open.
int ConnectPort(App& app, int64_t n, int64_t baud);
// Closes the open port with "Port closed."; the caller updates button and title.
void DisconnectPort(App& app);
// Closes the open port when its device is gone.
void CheckLostPort(App& app);
// Re-lists the ports when the set changed, keeping the selection by number.
void RefreshPortList(App& app);
void SelectPortInList(App& app, int64_t n);
void UpdateComButton(App& app);
// The user picked a PortList entry.
void PortListChosen(App& app);

// The COM number of a port-list entry: its text from the fourth character on.
int64_t ComFromEntry(const QString& entry);
// "COM n" plus the device description, as the list shows it.
QString PortListEntry(int64_t n, const QString& description);

}  // namespace velko
