// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// The Reset button: two short DTR pulses restart the running sketch; the view
// shows the pulse. Without an open port only the error beep sounds.
void ResetButtonPressed(App& app);

// Starts the bootloader: DTR on for pulse_ms, off for pulse_ms / 2, on for
// pulse_ms, then off. Does nothing without an open port.
void ResetBoard(App& app, int pulse_ms);

}  // namespace velko
