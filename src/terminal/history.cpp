// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/history.h"

#include "app/messages.h"

namespace velko {

namespace {
constexpr int kOldestBeepHz = 2234;
constexpr int kNewestBeepHz = 234;
constexpr int kHistoryBeepMs = 11;

bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (c != u' ') return false;
    return true;
}
}  // namespace

void AddToHistory(App& app, const QString& text) {
    QStringList& h = app.s.CommandHistory;
    if (IsBlank(text)) return;
    if (!h.isEmpty() && h.front() == text) return;
    h.prepend(text);
    while (h.size() > kHistoryMax) h.removeLast();
    app.s.history_index = -1;
}

std::optional<QString> HistoryOlder(App& app) {
    const QStringList& h = app.s.CommandHistory;
    if (h.isEmpty()) return std::nullopt;
    int64_t& i = app.s.history_index;
    if (i < -1) i = -1;  // anything below -1 counts as not browsing
    ++i;
    if (i >= h.size()) {
        Beep(app, kOldestBeepHz, kHistoryBeepMs);
        i = h.size() - 1;
    }
    return h[i];
}

std::optional<QString> HistoryNewer(App& app) {
    const QStringList& h = app.s.CommandHistory;
    if (h.isEmpty()) return std::nullopt;
    int64_t& i = app.s.history_index;
    if (i <= 0) {
        i = -1;
        Beep(app, kNewestBeepHz, kHistoryBeepMs);
        return QString();
    }
    --i;
    if (i >= h.size()) i = h.size() - 1;
    return h[i];
}

}  // namespace velko
