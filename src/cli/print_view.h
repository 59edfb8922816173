// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"
#include "app/view.h"
#include "cli/line_printer.h"
#include "platform/tone.h"

namespace velko {

// The view of a command-line run: every system message becomes a line of the
// printer, the page loop's progress its in-place line. What the board sends
// is not printed; nothing else of a window is shown.
class PrintView : public View {
public:
    PrintView(const App& app, LinePrinter& out) : app_(app), out_(out) {}

    void terminal_changed() override;
    void flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                        int64_t elapsed_ms) override;
    void flash_progress_over() override { out_.end_progress(); }

private:
    const App& app_;
    LinePrinter& out_;
    int64_t taken_ = 0;  // characters of the terminal text looked at so far
    QString messages_;   // system text after its last line end
};

// The tones of a command-line run: none is played; the error beep marks the
// message just printed as an error, so it goes to standard error too.
class PrintTone : public Tone {
public:
    explicit PrintTone(LinePrinter& out) : out_(out) {}
    void play(int hz, int ms) override;

private:
    LinePrinter& out_;
};

}  // namespace velko
