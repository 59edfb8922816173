// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "ui/terminal_view.h"

namespace velko {

const QRawFont& TerminalView::BoldFace() {
    if (!bold_ready_) {  // made on first use: most boards never ask for bold
        bold_font_ = font();
        bold_font_.setBold(true);
        raw_bold_ = QRawFont::fromFont(bold_font_);
        bold_ready_ = true;
    }
    return raw_bold_;
}

void TerminalView::DrawCells(QPainter& painter, QPointF at, QStringView cells, bool bold) {
    // Laying text out costs as much as drawing it; one glyph a column needs
    // neither shaping nor measuring, only the font's glyph for each character.
    const qsizetype n = cells.size();
    if (qsizetype(cell_x_.size()) < n) {
        cell_x_.resize(size_t(n));
        for (qsizetype j = 0; j < n; ++j) cell_x_[size_t(j)] = QPointF(qreal(j) * char_w_, 0);
    }
    glyphs_.resize(size_t(n));
    int got = int(n);
    const QRawFont& raw = bold ? BoldFace() : raw_font_;
    const bool mapped = raw.isValid() &&
                        raw.glyphIndexesForChars(cells.data(), int(n), glyphs_.data(), &got) &&
                        got == n && std::find(glyphs_.begin(), glyphs_.end(), 0u) == glyphs_.end();
    if (!mapped) {  // a character this font lacks, or one that takes more than a column
        if (bold) painter.setFont(bold_font_);
        painter.drawText(at, cells.toString());
        if (bold) painter.setFont(font());
        return;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setRawData(glyphs_.data(), cell_x_.data(), got);
    painter.drawGlyphRun(at, run);
}

void TerminalView::PaintBackgrounds(QPainter& painter, int y, qsizetype from, qsizetype n) {
    runs_.ForEachRun(first_ + from, first_ + from + n,
                     [&](int64_t ps, int64_t pe, const TextRun* run) {
                         if (!run || run->style.bg == 0) return;
                         const qsizetype at = qsizetype(ps - first_) - from;
                         painter.fillRect(QRectF(ColumnX(at), y, qreal(pe - ps) * char_w_, line_h_),
                                          QColor::fromRgb(run->style.bg));
                     });
}

void TerminalView::PaintRuns(QPainter& painter, int y, qsizetype from, qsizetype n) {
    const QColor received = palette().color(QPalette::Text);
    runs_.ForEachRun(
        first_ + from, first_ + from + n, [&](int64_t ps, int64_t pe, const TextRun* run) {
            const TextKind kind = run ? run->kind : TextKind::received;
            if (run && run->style.fg != 0) {
                painter.setPen(QColor::fromRgb(run->style.fg));
            } else if (colours_ && kind == TextKind::echo) {
                painter.setPen(QColor(kEchoColour));
            } else if (colours_ && kind == TextKind::system) {
                painter.setPen(QColor(kSystemColour));
            } else {
                painter.setPen(received);
            }
            const qsizetype at = qsizetype(ps - first_);
            DrawCells(painter, QPointF(ColumnX(at - from), y + ascent_),
                      QStringView(text_).mid(at, qsizetype(pe - ps)), run && run->style.bold);
        });
}

void TerminalView::PaintLine(QPainter& painter, int line, int y, qsizetype col0, int cols) {
    const QPalette& pal = palette();
    const qsizetype s = LineStart(line);
    const qsizetype e = LineEnd(line);
    const qsizetype from = s + col0;
    const qsizetype n = std::clamp<qsizetype>(e - from, 0, cols);
    // The board's backgrounds go under the selection.
    if (n > 0 && !runs_.empty()) PaintBackgrounds(painter, y, from, n);
    const qsizetype a = selectionStart();
    const qsizetype b = selectionEnd();
    if (a < b) {
        const qsizetype with_break = e + (line + 1 < lineCount() ? 1 : 0);
        const qsizetype hs = std::max(a, s) - s - col0;
        const qsizetype he = std::min(b, with_break) - s - col0;
        if (hs < he && he > 0 && hs < cols) {
            const qsizetype lo = std::max<qsizetype>(hs, 0);
            const qsizetype hi = std::min<qsizetype>(he, cols);
            // The selection stays visible without the focus, in the active colour.
            painter.fillRect(QRectF(ColumnX(lo), y, qreal(hi - lo) * char_w_, line_h_),
                             pal.color(QPalette::Active, QPalette::Highlight));
        }
    }
    if (n == 0) return;
    if (!runs_.empty()) {
        PaintRuns(painter, y, from, n);
        return;
    }
    painter.setPen(pal.color(QPalette::Text));
    DrawCells(painter, QPointF(ColumnX(0), y + ascent_), QStringView(text_).mid(from, n), false);
}

void TerminalView::paintEvent(QPaintEvent* e) {
    full_pending_ = false;
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const QRegion& region = e->region();
    painter.fillRect(e->rect(), pal.color(QPalette::Base));
    painter.setFont(font());
    const int top = TopRow();
    const int64_t wrap = index_.wrap();
    // Wrapped, each row shows its part of a line; else the columns scrolled to.
    const qsizetype col0 = wrap > 0 ? 0 : horizontalScrollBar()->value();
    const int cols = wrap > 0 ? int(wrap) : Columns() + 1;
    const int width = viewport()->width();
    // Only the rows the paint asks for: after a scroll that is the new lines.
    const int first_row = std::max(0, e->rect().top() / line_h_);
    const int last_row = std::min(e->rect().bottom() / line_h_, rowCount() - 1 - top);
    int line = first_row <= last_row ? index_.LineOfRow(top + first_row) : 0;
    for (int row = first_row; row <= last_row; ++row) {
        const int y = row * line_h_;
        while (line + 1 < lineCount() && index_.RowOf(line + 1) <= top + row) ++line;
        const qsizetype part = qsizetype(top + row - index_.RowOf(line)) * qsizetype(wrap);
        if (region.intersects(QRect(0, y, width, line_h_))) {
            PaintLine(painter, line, y, col0 + part, cols);
        }
    }
    if (hasFocus()) {
        const int row = RowAt(caret_);
        const qsizetype col = caret_ - RowStart(row) - col0;
        if (row >= top && row <= top + Rows() && col >= 0 && col <= cols) {
            painter.setPen(pal.color(QPalette::Text));
            const int x = int(ColumnX(col));
            painter.drawLine(x, (row - top) * line_h_, x, (row - top + 1) * line_h_ - 1);
        }
    }
}

}  // namespace velko
