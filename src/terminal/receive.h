#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// Timer 1's work: take what waits at the open port and hand it on.
void PollReceive(App& app);
// The one way text enters TerminalText; refreshes TerminalView.
void AppendTerminal(App& app, const QString& text);

}  // namespace velko
