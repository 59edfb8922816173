// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace velko {

// Where a command-line run writes what the window would show: each message
// as a line on standard output, failures on standard error as well, and a
// progress line that is rewritten in place on a terminal.
class LinePrinter {
public:
    // 'progress_in_place': 'out' is a terminal, so a progress line can be
    // rewritten with CR; otherwise progress() writes nothing.
    LinePrinter(std::FILE* out, std::FILE* err, bool progress_in_place);
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    // For standard output and standard error; in place when stdout is a terminal.
    static LinePrinter ForStdio();
    static bool IsTerminal(std::FILE* f);

    // One message; a "[SYS] " in front and a line end behind are dropped.
    void message(const QString& text);
    // The error beep: the message just written reported a failure, so it goes
    // to standard error too (once, however often it beeps).
    void error_beep();
    // A failure of the run itself: a line on both.
    void error(const QString& text);
    // Until end_group(), an error beep puts every message since begin_group()
    // on standard error, not the last alone: a failure told in more than one
    // line (a port's error and the hint after it).
    void begin_group();
    void end_group();
    // Replaces the progress line (on a terminal only).
    void progress(const QString& text);
    // Takes the progress line away, at the end of the pages.
    void end_progress();

private:
    void write_line(std::FILE* f, const QString& line);
    void clear_progress();
    void draw_progress();

    std::FILE* out_;
    std::FILE* err_;
    bool in_place_;
    bool same_file_;  // err is where out goes: write an error line once
    QString last_;
    bool last_on_err_ = true;
    bool grouping_ = false;
    QStringList group_;  // messages of the group not yet on standard error
    QString progress_;
    qsizetype progress_drawn_ = 0;  // characters of the progress line on the screen
};

}  // namespace velko
