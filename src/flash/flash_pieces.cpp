// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_pieces.h"

#include "app/messages.h"

namespace velko {

void FlashOutput::error_beep() {
    beep(kErrorBeepHz, kErrorBeepMs);
}

void FlashPieces::say(const QString& text) {
    host.message(text);
    host.paint();
}

// The message goes out before the beeps: in a command-line run the error beep marks the line just
// printed, so the reverse order would mark the wrong one.
void FlashPieces::fail(const QString& text, int beeps) {
    host.message(text);
    for (int i = 0; i < beeps; ++i) host.error_beep();
    host.paint();
}

void FlashPieces::progress(int64_t done, int64_t total, int64_t page_bytes, int64_t started_ms) {
    view.flash_progress(done, total, page_bytes, now() - started_ms);
}

void FlashPieces::paint_while_waiting() {
    // The host is captured, not 'this', so the callback does not depend on where this struct
    // lives.
    link.while_waiting = [&h = host] { h.paint(); };
}

}  // namespace velko
