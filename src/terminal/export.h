#pragma once

#include <QString>

#include <functional>

#include "app/app.h"

namespace velko {

// Ctrl+S: writes what the terminal view shows to a file the user picks; the
// text is taken once the name is chosen (reception goes on while the requester
// is open). A refused name, a failed or short write is reported with the error
// beep, never as saved.
void ExportTerminalText(App& app, const std::function<QString()>& shown_text);

}  // namespace velko
