// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "app/app.h"

namespace velko {

// The kind of every character of TerminalText as the core keeps it, one letter
// each: r received, e echo, s system.
inline std::string KindsOf(const App& app) {
    std::string out;
    const int64_t first = app.terminal_appended - app.s.TerminalText.size();
    app.terminal_runs.ForEach(first, app.terminal_appended, [&](int64_t s, int64_t e, TextKind k) {
        out.append(size_t(e - s), "res"[int(k)]);
    });
    return out;
}

// 'n' letters of one kind, for writing what KindsOf should give.
inline std::string Kinds(char kind, qsizetype n) {
    return std::string(size_t(n), kind);
}

}  // namespace velko
