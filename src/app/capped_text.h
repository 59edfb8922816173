// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// Appends 'more' to 'text'; once longer than 'cap' characters, only the last
// 'keep' remain. A chunk that alone fills what remains replaces the text
// instead of being copied in and cut away again.
inline void AppendCapped(QString& text, const QString& more, qsizetype cap, qsizetype keep) {
    if (text.size() + more.size() > cap && more.size() >= keep) {
        text = more.right(keep);
        return;
    }
    text += more;
    if (text.size() > cap) text.remove(0, text.size() - keep);
}

}  // namespace velko
