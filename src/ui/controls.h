// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velko {

// Control numbers of the main window; dispatch and the settings' butNN keys use them.
enum Control : int {
    kTerminalView = 1,
    kInputLine = 2,
    kSendButton = 3,
    kHexCanvas = 4,
    kHexScrollBar = 5,
    kStatusLine = 6,
    kPortList = 7,
    kComButton = 10,
    kHexAsciiButton = 11,
    kBlBaudButton = 12,
    kTBaudButton = 13,
    kHexFileButton = 14,
    kFlashButton = 15,
    kResetButton = 16,
    kLogButton = 17,
    kHexViewButton = 18,
    kClearButton = 19,
    kShowHexButton = 20,
    kDonateButton = 21,
    kEchoButton = 22,
};

// Menu events: keyboard shortcuts 101-118, popup items 200-203.
enum MenuEvent : int {
    kSelectAll = 101,
    kExport = 102,
    kClearView = 103,
    kReturnKey = 104,
    kUpKey = 105,
    kDownKey = 106,
    kEscapeKey = 107,
    kPageUpKey = 108,
    kPageDownKey = 109,
    kHomeKey = 110,
    kEndKey = 111,
    kQuit = 112,
    kCopy = 113,
    kHelp = 114,
    kRestart = 118,
    kReadFlash = 130,  // the Flash button's popup and Ctrl+Shift+R
    kSendFile = 131,   // the Send button's popup
    kMacroKey1 = 141,  // Ctrl+1 to Ctrl+9: the command sequences 1 to 9
    kMacroKey9 = 149,
    kPopupCopy = 200,
    kPopupSelectAll = 201,
    kPopupClear = 202,
    kPopupCopyStatus = 203,
};

// The main window's popup menus by their numbers.
enum class Popup {
    terminal = 1,  // the terminal view's, and the traffic view's
    hex = 2,       // HEX View's and Show-HEX's
    help = 3,      // made with the others; the help window shows its own
    status = 4,    // the status line's
};

}  // namespace velko
