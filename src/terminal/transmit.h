#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// Sends 'text' plus the transmit line ending to the open port, then echoes it
// into the terminal and traffic texts (while echo is on) and hands it to the
// log. A line that does not go out completely is reported after its echo.
void SendLine(App& app, const QString& text);
// Caption of the Echo button for the current echo setting.
QString EchoButtonCaption(const AppState& s);

}  // namespace velko
