#pragma once

#include "app/app.h"

namespace velko {

// Reset button colours while a reset pulse runs and at rest.
constexpr unsigned kResetButtonActiveRgb = 0xFF0000;
constexpr unsigned kResetButtonIdleRgb = 0xF0F0F0;

// The Reset button: two short DTR pulses restart the running sketch.
// Without an open port only the error beep sounds.
void ResetButtonPressed(App& app);

// Starts the bootloader: DTR on for pulse_ms, off for pulse_ms / 2, on for
// pulse_ms, then off. Does nothing without an open port.
void ResetBoard(App& app, int pulse_ms);

// Paints the Reset button red while a pulse runs (true) and back to its rest
// colour (false). The one place the reset reaches the window; does nothing
// without a main window.
void SetResetButtonRed(App& app, bool red);

}  // namespace velko
