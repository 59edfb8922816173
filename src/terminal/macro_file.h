// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

#include "app/own_files.h"

namespace velko {

// Pauses and waits are held to an hour: a longer one is a typing error.
constexpr int64_t kMaxMacroStepMs = 3600000;

struct MacroStep {
    enum class Kind { send, pause, wait };
    Kind kind = Kind::send;
    // send: the line as written, its escapes still in it; wait: the text
    // awaited as written, for the messages.
    QString text;
    QByteArray awaited;  // wait: the bytes to arrive, escapes decoded
    int64_t ms = 0;      // pause, wait
};

struct Macro {
    QString name;
    std::vector<MacroStep> steps;
};

// A line of the file that was not taken, by its number (from 1).
struct MacroProblem {
    int64_t line = 0;
    QString what;
};

struct MacroFile {
    std::vector<Macro> macros;  // in the order of the file
    std::vector<MacroProblem> problems;
};

// The sequences of the file's text (UTF-8, lines end with CR, LF or CR LF):
//
//   ; a comment line
//   NAME = STEP | STEP | ...
//
// with the steps "send TEXT", "pause MS" and "wait MS TEXT". Steps and texts
// are trimmed of blanks and tabs; "[hh]" escapes write a blank at a text's
// end ([20]) or a vertical bar ([7C]). A malformed line, or a name already
// taken, is a problem and the other lines still count.
MacroFile ParseMacroFile(QByteArrayView bytes);

}  // namespace velko
