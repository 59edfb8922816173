// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "app/app_state.h"

namespace velko {

// The bytes received since the port was last opened or the plot last
// cleared, as they came, for the plot (Ctrl+P) to start from when it opens:
// the buffer file's text of an earlier session and what another sketch
// printed before stay out of it. At most 'cap' bytes: beyond that only the
// last 'keep' remain.
class ReceivedSinceOpen {
public:
    static constexpr qsizetype kKeep = 5242880;  // a cut once per 3 MiB received

    explicit ReceivedSinceOpen(qsizetype cap = kRxTextCap, qsizetype keep = kKeep);

    // Nothing received yet: the port has just opened, or the plot was cleared.
    void Restart();
    void Append(QByteArrayView bytes);
    // What it holds from its first whole line on: once the oldest bytes were
    // cut, what is left of the line they were cut from would name a series
    // wrongly ("mp:21.5" of "temp:21.5"), so it is left out.
    QByteArrayView WholeLines() const;

private:
    QByteArray bytes_;
    qsizetype cap_;
    qsizetype keep_;
    bool cut_ = false;  // the front was cut, maybe inside a line
};

}  // namespace velko
