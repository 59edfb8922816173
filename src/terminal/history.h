// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "platform/tone.h"

namespace velko {

constexpr int kHistoryMax = 100;

// 'history' is CommandHistory, newest first; 'browsing' the entry InputLine
// shows (history_index), -1 when none is.

// A sent line enters the history as its newest entry, unless it is blank or
// repeats the newest entry. Ends browsing.
void AddToHistory(QStringList& history, int64_t& browsing, const QString& text);
// Up: the next older entry for InputLine, or nothing when the history is empty
// (InputLine keeps its text). Beeps high at the oldest entry.
std::optional<QString> HistoryOlder(const QStringList& history, int64_t& browsing, Tone* tone);
// Down: the next newer entry; past the newest, an empty text and a low beep.
// Nothing when the history is empty.
std::optional<QString> HistoryNewer(const QStringList& history, int64_t& browsing, Tone* tone);

}  // namespace velko
