// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <cstring>

#include "app/app.h"
#include "support/pty_pair.h"
#include "terminal/receive.h"

namespace velko {

// The board on the master says 'text'; true when one receive step brought it
// into the (emptied) terminal text through the port the program has open.
inline bool BoardSays(App& app, const PtyPair& board, const char* text) {
    if (::write(board.master, text, strlen(text)) < 0) return false;
    app.s.TerminalText.clear();
    app.p.port->wait_readable(1000);
    PollReceive(app);
    return app.s.TerminalText.contains(QString::fromLatin1(text));
}

}  // namespace velko
