// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>

#include "app/app.h"

namespace velko {

// The port operations every part of the program uses, addressed by COM number.
// They reach the device through the SerialPort seam; at most one port is open.

// Opens COM n at 'baud' with the fixed line settings (8N1, no handshake).
[[nodiscard]] bool OpenSerialPort(App& app, int64_t n, int64_t baud);
void CloseSerialPort(App& app, int64_t n);
// Moves the open COM n to 'baud' in place; false (and LastSerialError) when not.
[[nodiscard]] bool SetSerialBaud(App& app, int64_t n, int64_t baud);
bool IsSerialPortOpen(App& app, int64_t n);
// Bytes waiting at COM n; 0 when it is not open or the query fails.
int BytesWaiting(App& app, int64_t n);
// Reads what waits, at most buf.size(); 0 when nothing waits, -1 when the
// read failed or COM n is not open, so a caller can tell a dead port from silence.
int ReadSerial(App& app, int64_t n, std::span<uint8_t> buf);
// True when the open port's device reported hang-up or the node is gone.
bool SerialPortGone(App& app, int64_t n);
// The same for the open 'port' whose device node is 'node'.
bool PortGone(SerialPort& port, const QString& node);
// Windows-1252 bytes of 'text' ("?" for what it lacks), cut at the first NUL.
QByteArray AnsiBytes(const QString& text);
// errno of the last failed port operation.
int LastSerialError(const App& app);

}  // namespace velko
