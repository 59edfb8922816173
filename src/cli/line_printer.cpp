// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/line_printer.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace velko {

namespace {

bool SameFile(std::FILE* a, std::FILE* b) {
    struct stat sa {};
    struct stat sb {};
    if (fstat(fileno(a), &sa) != 0 || fstat(fileno(b), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString Stripped(const QString& text) {
    QStringView t(text);
    if (t.startsWith(u"[SYS] ")) t = t.sliced(6);
    while (t.endsWith(u'\n') || t.endsWith(u'\r')) t.chop(1);
    return t.toString();
}

}  // namespace

LinePrinter::LinePrinter(std::FILE* out, std::FILE* err, bool progress_in_place)
    : out_(out), err_(err), in_place_(progress_in_place), same_file_(SameFile(out, err)) {}

LinePrinter LinePrinter::ForStdio() {
    return LinePrinter(stdout, stderr, IsTerminal(stdout));
}

bool LinePrinter::IsTerminal(std::FILE* f) {
    return isatty(fileno(f)) == 1;
}

void LinePrinter::write_line(std::FILE* f, const QString& line) {
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

void LinePrinter::message(const QString& text) {
    clear_progress();
    last_ = Stripped(text);
    last_on_err_ = false;
    if (grouping_) group_ += last_;
    write_line(out_, last_);
    draw_progress();
}

void LinePrinter::error_beep() {
    if (last_on_err_) return;
    last_on_err_ = true;
    const QStringList lines = grouping_ ? std::exchange(group_, {}) : QStringList{last_};
    if (same_file_) return;
    for (const QString& line : lines) write_line(err_, line);
}

void LinePrinter::begin_group() {
    grouping_ = true;
    group_.clear();
}

void LinePrinter::end_group() {
    grouping_ = false;
    group_.clear();
}

void LinePrinter::error(const QString& text) {
    message(text);
    error_beep();
}

void LinePrinter::progress(const QString& text) {
    if (!in_place_) return;
    progress_ = text;
    draw_progress();
}

void LinePrinter::end_progress() {
    clear_progress();
    progress_.clear();
}

void LinePrinter::clear_progress() {
    if (progress_drawn_ == 0) return;
    const QByteArray blank = '\r' + QByteArray(progress_drawn_, ' ') + '\r';
    std::fwrite(blank.constData(), 1, size_t(blank.size()), out_);
    progress_drawn_ = 0;
}

void LinePrinter::draw_progress() {
    if (progress_.isEmpty()) return;
    // Spaces over what a longer line before left on the screen.
    const qsizetype pad = std::max<qsizetype>(0, progress_drawn_ - progress_.size());
    const QByteArray bytes = (u'\r' + progress_ + QString(pad, u' ')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
    std::fflush(out_);
    progress_drawn_ = progress_.size() + pad;
}

}  // namespace velko
