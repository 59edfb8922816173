// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/history.h"

namespace velko {

namespace {
constexpr int kOldestBeepHz = 2234;
constexpr int kNewestBeepHz = 234;
constexpr int kHistoryBeepMs = 11;

bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != u' ') return false;
    }
    return true;
}

void Beep(Tone* tone, int hz) {
    if (tone) tone->play(hz, kHistoryBeepMs);
}

}  // namespace

void AddToHistory(QStringList& history, int64_t& browsing, const QString& text) {
    if (IsBlank(text)) return;
    if (!history.isEmpty() && history.front() == text) return;
    history.prepend(text);
    while (history.size() > kHistoryMax) history.removeLast();
    browsing = -1;
}

std::optional<QString> HistoryOlder(const QStringList& history, int64_t& browsing, Tone* tone) {
    if (history.isEmpty()) return std::nullopt;
    int64_t& i = browsing;
    if (i < -1) i = -1;  // anything below -1 counts as not browsing
    ++i;
    if (i >= history.size()) {
        Beep(tone, kOldestBeepHz);
        i = history.size() - 1;
    }
    return history[i];
}

std::optional<QString> HistoryNewer(const QStringList& history, int64_t& browsing, Tone* tone) {
    if (history.isEmpty()) return std::nullopt;
    int64_t& i = browsing;
    if (i <= 0) {
        i = -1;
        Beep(tone, kNewestBeepHz);
        return QString();
    }
    --i;
    if (i >= history.size()) i = history.size() - 1;
    return history[i];
}

}  // namespace velko
