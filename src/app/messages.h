// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// "[SYS] " + text + LF at the end of the terminal text, while sysmsg is on;
// with sysnewline on, a received line left open gets its end first.
void SystemMessage(App& app, const QString& text);
// The T-Baud dialog's SYS button: system messages off or on again.
void ToggleSystemMessages(AppState& s);
// The one sound of every failure: a listener to the tone can tell it apart.
constexpr int kErrorBeepHz = 100;
constexpr int kErrorBeepMs = 10;
void ErrorBeep(App& app);
// Any other feedback tone.
void Beep(App& app, int hz, int ms);
// "Velko build: dd.mm.yyyy hh:ii:ss", the start-up message.
QString BuildStampText();

}  // namespace velko
