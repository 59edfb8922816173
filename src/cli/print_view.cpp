// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/print_view.h"

#include <algorithm>

#include "app/messages.h"
#include "flash/upload_progress.h"

namespace velko {

void PrintView::terminal_changed() {
    const QString& text = app_.s.TerminalText;
    const int64_t first = app_.terminal_appended - text.size();
    // What came since the last look; text cut from the front was seen before.
    const int64_t from = std::max(taken_, first);
    taken_ = app_.terminal_appended;
    // Messages are told by their kind, not by their look: one may follow a
    // line the board left open, and the board may send "[SYS] " itself.
    app_.terminal_runs.ForEach(from, taken_, [&](int64_t s, int64_t e, TextKind kind) {
        if (kind == TextKind::system) {
            messages_ += QStringView(text).sliced(qsizetype(s - first), qsizetype(e - s));
        }
    });
    qsizetype start = 0;
    for (qsizetype end; (end = messages_.indexOf(u'\n', start)) >= 0; start = end + 1) {
        const QStringView line = QStringView(messages_).sliced(start, end - start);
        if (line.startsWith(u"[SYS] ")) out_.message(line.toString());
    }
    messages_.remove(0, start);
}

void PrintView::flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                               int64_t elapsed_ms) {
    out_.progress(ProgressText(MeasureProgress(done, total, page_bytes, elapsed_ms)));
}

void PrintTone::play(int hz, int ms) {
    if (hz == kErrorBeepHz && ms == kErrorBeepMs) out_.error_beep();
}

}  // namespace velko
