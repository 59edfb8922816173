// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

#include "app/app.h"

namespace velko {

constexpr int kHistoryMax = 100;

// A sent line enters CommandHistory as its newest entry, unless it is blank or
// repeats the newest entry. Ends browsing.
void AddToHistory(App& app, const QString& text);
// Up: the next older entry for InputLine, or nothing when the history is empty
// (InputLine keeps its text). Beeps high at the oldest entry.
std::optional<QString> HistoryOlder(App& app);
// Down: the next newer entry; past the newest, an empty text and a low beep.
// Nothing when the history is empty.
std::optional<QString> HistoryNewer(App& app);

}  // namespace velko
