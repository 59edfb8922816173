// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"

namespace velko {

// What the buttons do whose work reaches into more than one folder of the
// core; the window only forwards the press (and gives the keyboard back to
// the input line).

// Log: stops an active log, or starts one, asking the mode and the file; then
// the Log button's caption and the title.
void LogButtonPressed(App& app);

// BL-Baud: asks the bootloader rate; one chosen is the new blbaud, told as
// "BL baud: N" and shown in the title.
void ChooseBootloaderBaud(App& app);

// A pick of the T-Baud dialog puts a terminal rate into force: termbaud, a
// live switch of an open port, "Term baud (live): " and the title. A rate out
// of range changes nothing.
void ApplyTerminalBaud(App& app, int64_t rate);
// The T-Baud dialog's Save: the rate in force becomes the default, which the
// settings file stores at once.
void SaveTerminalBaudAsDefault(App& app);

}  // namespace velko
