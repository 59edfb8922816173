// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the command history reader as the file's content.
// No entry may be empty or hold a line break, a saved history must read back
// the same, and the next sent line cuts the history to its limit.

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "app/app.h"
#include "support/recording_view.h"
#include "terminal/history.h"
#include "terminal/history_file.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList entries = velko::ParseHistoryText(QByteArrayView(data, qsizetype(size)));
    for (const QString& e : entries) {
        Require(!e.isEmpty());
        Require(!e.contains(u'\r') && !e.contains(u'\n'));
        Require(!e.startsWith(QChar::ByteOrderMark));
    }
    Require(velko::ParseHistoryText(velko::HistoryFileText(entries)) == entries);

    velko::RecordedApp app;
    app.s.CommandHistory = entries;
    velko::AddToHistory(app.s.CommandHistory, app.s.history_index, QStringLiteral("ATI"));
    Require(app.s.CommandHistory.size() <= velko::kHistoryMax);
    Require(app.s.CommandHistory.front() == u"ATI");
    return 0;
}
