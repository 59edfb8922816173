#include "ui/terminal_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velko {

namespace {
constexpr int kMargin = 2;  // pixels left of the first column
}

QString ViewForm(QStringView text, bool after_cr) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (QChar c : text) {
        if (c == u'\r') {
            *o++ = u'\n';
            after_cr = true;
        } else if (c == u'\n') {
            if (!after_cr) *o++ = u'\n';
            after_cr = false;
        } else {
            *o++ = c;
            after_cr = false;
        }
    }
    out.truncate(o - out.constData());
    return out;
}

TerminalView::TerminalView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    changeEvent(nullptr);
}

void TerminalView::changeEvent(QEvent* e) {
    if (e) QAbstractScrollArea::changeEvent(e);
    if (!e || e->type() == QEvent::FontChange) {
        const QFontMetrics fm(font());
        char_w_ = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
        line_h_ = std::max(1, fm.lineSpacing());
        ascent_ = fm.ascent();
        UpdateScrollBars();
    }
}

void TerminalView::Index(qsizetype from) {
    const size_t open_line = starts_.size() - 1;
    const QChar* d = text_.constData();
    const qsizetype n = text_.size();
    for (qsizetype j = from; j < n; ++j) {
        const char16_t c = d[j].unicode();
        if (c == u'\r') {
            starts_.push_back(j + 1);
        } else if (c == u'\n') {
            if (j > 0 && d[j - 1] == u'\r' && starts_.back() == j) starts_.back() = j + 1;
            else starts_.push_back(j + 1);
        }
    }
    for (size_t line = open_line; line < starts_.size(); ++line)
        widest_ = std::max(widest_, LineEnd(int(line)) - starts_[line]);
}

qsizetype TerminalView::LineEnd(int line) const {
    if (size_t(line) + 1 >= starts_.size()) return text_.size();
    qsizetype end = starts_[size_t(line) + 1] - 1;  // the break's last character
    if (text_.at(end) == u'\n' && end > starts_[size_t(line)] && text_.at(end - 1) == u'\r') --end;
    return end;
}

int TerminalView::LineOf(qsizetype pos) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return int(it - starts_.begin()) - 1;
}

void TerminalView::ShowText(const QString& text, int64_t first) {
    const int64_t end = first + text.size();
    const int64_t shown_end = first_ + text_.size();
    const bool follows = valid_ && first >= first_ && first < shown_end && end >= shown_end;
    const int64_t old_first = first_;
    if (!follows) {
        text_ = text;
        first_ = first;
        valid_ = true;
        starts_.assign(1, 0);
        widest_ = 0;
        Index(0);
    } else {
        const qsizetype cut = qsizetype(first - first_);
        const QStringView fresh = QStringView(text).mid(text_.size() - cut);
        if (cut > 0) {
            // A cut moves every line start; indexing the kept text again is
            // cheap since cuts come at most once per 50,000 new characters.
            text_.remove(0, cut);
            text_ += fresh;
            first_ = first;
            starts_.assign(1, 0);
            widest_ = 0;
            Index(0);
        } else if (!fresh.isEmpty()) {
            const qsizetype old = text_.size();
            text_ += fresh;
            Index(old);
        }
    }
    if (keep_place_ && follows) {
        // Same characters, fewer of them in front after a cut.
        const qsizetype cut = qsizetype(first - old_first);
        anchor_ = std::max<qsizetype>(0, anchor_ - cut);
        caret_ = std::max<qsizetype>(0, caret_ - cut);
        UpdateScrollBars();
    } else {
        anchor_ = caret_ = text_.size();
        UpdateScrollBars();
        ScrollToCaret();
    }
    viewport()->update();
}

void TerminalView::ClearView() {
    text_.clear();
    starts_.assign(1, 0);
    widest_ = 0;
    anchor_ = caret_ = 0;
    valid_ = false;
    UpdateScrollBars();
    viewport()->update();
}

QString TerminalView::toPlainText() const { return ViewForm(text_, false); }

QString TerminalView::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

int TerminalView::firstVisibleLine() const { return verticalScrollBar()->value(); }

void TerminalView::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    viewport()->update();
}

void TerminalView::SelectRange(qsizetype start, qsizetype end) {
    anchor_ = std::clamp<qsizetype>(start, 0, text_.size());
    caret_ = anchor_;
    ScrollToCaret();  // the match's start first, so a long one shows from its beginning
    MoveCaret(end, true);
}

void TerminalView::copy() const {
    if (selectionEnd() > selectionStart())
        QGuiApplication::clipboard()->setText(selectedText());
}

int TerminalView::Rows() const { return std::max(1, viewport()->height() / line_h_); }
int TerminalView::Columns() const {
    return std::max(1, (viewport()->width() - kMargin) / char_w_);
}

void TerminalView::UpdateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, lineCount() - Rows()));
    v->setPageStep(Rows());
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, int(std::clamp<qsizetype>(widest_ + 1 - Columns(), 0, INT32_MAX)));
    h->setPageStep(Columns());
    h->setSingleStep(1);
}

void TerminalView::ScrollToCaret() {
    const int line = LineOf(caret_);
    QScrollBar* v = verticalScrollBar();
    if (line < v->value()) v->setValue(line);
    else if (line >= v->value() + Rows()) v->setValue(line - Rows() + 1);
    const qsizetype col = caret_ - starts_[size_t(line)];
    QScrollBar* h = horizontalScrollBar();
    if (col < h->value()) h->setValue(int(col));
    else if (col >= h->value() + Columns()) h->setValue(int(std::min<qsizetype>(col - Columns() + 1, INT32_MAX)));
}

void TerminalView::MoveCaret(qsizetype pos, bool extend) {
    caret_ = std::clamp<qsizetype>(pos, 0, text_.size());
    if (!extend) anchor_ = caret_;
    ScrollToCaret();
    viewport()->update();
}

qsizetype TerminalView::PosAt(QPoint p) const {
    const int line = std::clamp(firstVisibleLine() + p.y() / line_h_, 0, lineCount() - 1);
    const qsizetype col = horizontalScrollBar()->value() +
                          std::max(0, (p.x() - kMargin + char_w_ / 2) / char_w_);
    return std::min(starts_[size_t(line)] + col, LineEnd(line));
}

void TerminalView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    painter.setFont(font());
    const int top = firstVisibleLine();
    const qsizetype col0 = horizontalScrollBar()->value();
    const int cols = Columns() + 1;
    const qsizetype a = selectionStart(), b = selectionEnd();
    // The selection stays visible without the focus, in the active colour.
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    for (int row = 0; row <= Rows(); ++row) {
        const int line = top + row;
        if (line >= lineCount()) break;
        const qsizetype s = starts_[size_t(line)], e = LineEnd(line);
        const int y = row * line_h_;
        if (a < b) {
            const qsizetype with_break = e + (line + 1 < lineCount() ? 1 : 0);
            const qsizetype hs = std::max(a, s) - s - col0, he = std::min(b, with_break) - s - col0;
            if (hs < he && he > 0 && hs < cols)
                painter.fillRect(QRect(kMargin + int(std::max<qsizetype>(hs, 0)) * char_w_, y,
                                       int(std::min<qsizetype>(he, cols) - std::max<qsizetype>(hs, 0)) * char_w_,
                                       line_h_),
                                 highlight);
        }
        const qsizetype from = s + col0;
        if (from < e) {
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(kMargin, y + ascent_,
                             text_.mid(from, std::min<qsizetype>(e - from, cols)));
        }
    }
    if (hasFocus()) {
        const int line = LineOf(caret_);
        const qsizetype col = caret_ - starts_[size_t(line)] - col0;
        if (line >= top && line <= top + Rows() && col >= 0 && col <= cols) {
            painter.setPen(pal.color(QPalette::Text));
            const int x = kMargin + int(col) * char_w_;
            painter.drawLine(x, (line - top) * line_h_, x, (line - top + 1) * line_h_ - 1);
        }
    }
}

void TerminalView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void TerminalView::keyPressEvent(QKeyEvent* e) {
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int line = LineOf(caret_);
    const qsizetype col = caret_ - starts_[size_t(line)];
    auto to_line = [&](int target) {
        target = std::clamp(target, 0, lineCount() - 1);
        MoveCaret(std::min(starts_[size_t(target)] + col, LineEnd(target)), extend);
    };
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::Copy)) {
        copy();
    } else {
        switch (e->key()) {
            case Qt::Key_Up: to_line(line - 1); break;
            case Qt::Key_Down: to_line(line + 1); break;
            case Qt::Key_PageUp: to_line(line - Rows()); break;
            case Qt::Key_PageDown: to_line(line + Rows()); break;
            case Qt::Key_Left: MoveCaret(caret_ - 1, extend); break;
            case Qt::Key_Right: MoveCaret(caret_ + 1, extend); break;
            case Qt::Key_Home: MoveCaret(ctrl ? 0 : starts_[size_t(line)], extend); break;
            case Qt::Key_End: MoveCaret(ctrl ? text_.size() : LineEnd(line), extend); break;
            default: QAbstractScrollArea::keyPressEvent(e); return;
        }
    }
    e->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton)
        MoveCaret(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TerminalView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) MoveCaret(PosAt(e->position().toPoint()), true);
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const qsizetype pos = PosAt(e->position().toPoint());
    const int line = LineOf(pos);
    auto word = [&](qsizetype i) { return i >= 0 && i < text_.size() && text_.at(i).isLetterOrNumber(); };
    qsizetype s = pos, t = pos;
    while (s > starts_[size_t(line)] && word(s - 1)) --s;
    while (t < LineEnd(line) && word(t)) ++t;
    anchor_ = s;
    MoveCaret(t, true);
}

void TerminalView::contextMenuEvent(QContextMenuEvent* e) {
    if (contextMenuPolicy() == Qt::CustomContextMenu) emit customContextMenuRequested(e->pos());
    e->accept();
}

void TerminalView::PassKey(int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    keyPressEvent(&press);
}

}  // namespace velko
