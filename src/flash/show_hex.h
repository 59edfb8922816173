// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"

namespace velko {

// Most line problems written one by one; the rest are counted in one message.
constexpr int kShowHexProblemsListed = 10;

// Loads hexfile into the flash view and switches Show-HEX mode on. Lines the
// uploader would refuse are still shown, each named in a message.
void ShowHexFile(App& app);
// Show HEX button: loads the file, or leaves the mode when it is on.
void ShowHexButton(App& app);
// HEX File button: asks for the file; reloads the view when Show-HEX is on.
void ChooseHexFile(App& app);

}  // namespace velko
