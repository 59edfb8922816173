#pragma once

#include "app/app.h"

namespace velko {

// Ctrl+S: writes TerminalView's text to a file the user picks. A refused name,
// a failed or short write is reported with the error beep, never as saved.
void ExportTerminalText(App& app);
// Ctrl+C and popup item 200: the selected hex-view lines as a hex dump, or the
// selected text of TerminalView or InputLine, whichever has the focus.
void CopySelection(App& app);

}  // namespace velko
