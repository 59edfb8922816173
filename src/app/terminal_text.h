#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// The one way text enters TerminalText; beyond 200,000 characters it is cut to
// its last 150,000. The terminal view follows unless HEX/ASCII mode is on.
void AppendTerminal(App& app, const QString& text);
// Replaces the whole TerminalText, without its cap, and shows it.
void ReplaceTerminalText(App& app, const QString& text);

}  // namespace velko
