// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <span>

#include "app/app.h"
#include "app/text_runs.h"

namespace velko {

// The one way text enters TerminalText; beyond 200,000 characters it is cut to
// its last 150,000. 'kind' says where the text came from (the view may colour
// it). The terminal view follows unless HEX/ASCII mode is on.
void AppendTerminal(App& app, const QString& text, TextKind kind = TextKind::received);
// Appends received text as AppendTerminal does, with the styles of 'styled'
// (runs numbered from text's first character, in order).
void AppendStyled(App& app, const QString& text, std::span<const TextRun> styled);
// Puts 'received' in front of the whole TerminalText, without its cap, and
// shows it afresh; what was there keeps its kinds. 'styled' as for AppendStyled.
void PutInFrontOfTerminal(App& app, const QString& received, std::span<const TextRun> styled = {});
// Replaces the whole TerminalText, without its cap, all of it as received, and shows it.
void ReplaceTerminalText(App& app, const QString& text);
// Empties TerminalText and shows it empty.
void ClearTerminalText(App& app);

}  // namespace velko
