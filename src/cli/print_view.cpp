// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/print_view.h"

#include <algorithm>

#include "app/messages.h"
#include "flash/upload_progress.h"

namespace velko {

namespace {
constexpr qsizetype kOpenLineLimit = 65536;
}  // namespace

void PrintView::terminal_changed() {
    const QString& text = app_.s.TerminalText;
    // What came since the last look; text cut from the front was seen before.
    const int64_t fresh = std::min<int64_t>(app_.terminal_appended - taken_, text.size());
    taken_ = app_.terminal_appended;
    if (fresh <= 0) return;
    open_line_ += QStringView(text).last(qsizetype(fresh));
    qsizetype start = 0;
    for (qsizetype end; (end = open_line_.indexOf(u'\n', start)) >= 0; start = end + 1) {
        // A message is a line of its own: one the board left open is ended first.
        if (QStringView(open_line_).sliced(start, end - start).startsWith(u"[SYS] "))
            out_.message(open_line_.mid(start, end - start));
    }
    open_line_.remove(0, start);
    // A board that sends without line ends must not pile up here: such a
    // line is no message, only whether it began as one matters.
    if (open_line_.size() > kOpenLineLimit && !open_line_.startsWith(u"[SYS] "))
        open_line_.truncate(1);
}

void PrintView::flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                               int64_t elapsed_ms) {
    out_.progress(ProgressText(MeasureProgress(done, total, page_bytes, elapsed_ms)));
}

void PrintTone::play(int hz, int ms) {
    if (hz == kErrorBeepHz && ms == kErrorBeepMs) out_.error_beep();
}

}  // namespace velko
