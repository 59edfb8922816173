// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velko {

// Every question the program puts to the user. The core asks here and goes
// on with the answer, so it runs and is tested without a window: the window
// answers with its requesters and dialogs, a test from a script.
class Asker {
public:
    virtual ~Asker() = default;
    // A file to read or to write. 'patterns' is label|pattern pairs joined by
    // vertical bars, e.g. "HEX files|*.hex|All files|*.*". Empty when the user
    // cancelled. Saving never asks about an existing file (a log appends to it).
    virtual QString open_file(const QString& title, const QString& default_name,
                              const QString& patterns) = 0;
    virtual QString save_file(const QString& title, const QString& default_name,
                              const QString& patterns) = 0;
    // One line of text under 'prompt', offering 'text': what was entered
    // (maybe empty), nothing when the user cancelled.
    virtual std::optional<QString> line(const QString& title, const QString& prompt,
                                        const QString& text) = 0;
    // A baud rate, offering 'rate': the one chosen, 0 when the user cancelled
    // or chose one out of range.
    virtual int64_t rate(const QString& title, int64_t rate) = 0;
};

}  // namespace velko
