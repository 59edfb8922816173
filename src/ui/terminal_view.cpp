// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal_view.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "ui/quiet_scroll_bar.h"

namespace velko {

namespace {
constexpr int kMargin = 2;  // pixels left of the first column
// A view held back keeps at most this many characters, five times what the
// terminal text keeps; held longer, it takes no more until it is back at the end.
constexpr int64_t kHeldTextLimit = 1000000;

// Sets a flag for the life of the guard.
class Holding {
public:
    explicit Holding(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
    ~Holding() { flag_ = was_; }

private:
    bool& flag_;
    bool was_;
};

bool IsTyped(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e->text();
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}
}  // namespace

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
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    // Opaque, so that scrolling moves the pixels already painted.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    if (QGuiApplication::clipboard()->supportsSelection()) mouse_target_ = QClipboard::Selection;
    BuildBelowNotice();
    TerminalView::changeEvent(nullptr);
}

void TerminalView::changeEvent(QEvent* e) {
    if (e) QAbstractScrollArea::changeEvent(e);
    if (!e || e->type() == QEvent::FontChange) {
        const QFontMetricsF fm(font());
        char_w_ = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('M')));
        line_h_ = std::max(1, QFontMetrics(font()).lineSpacing());
        ascent_ = QFontMetrics(font()).ascent();
        raw_font_ = QRawFont::fromFont(font());
        bold_ready_ = false;
        cell_x_.clear();
        Relayout();
    }
}

bool TerminalView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Resize) Relayout();
    return QAbstractScrollArea::viewportEvent(e);
}

void TerminalView::Relayout() {
    const bool at_end = atEnd();
    const qsizetype top_pos = RowStart(TopRow());
    const int64_t wrap = wrap_ ? WrapColumns() : 0;
    const bool rewrapped = wrap != index_.wrap();
    if (rewrapped) index_.SetWrap(wrap);
    {
        Holding hold(renumbering_);
        UpdateScrollBars();
        QScrollBar* v = verticalScrollBar();
        if (at_end) {
            v->setValue(v->maximum());
        } else if (rewrapped) {  // the same text stays at the top
            v->setValue(RowAt(top_pos));
        }
    }
    UpdateAll();
}

void TerminalView::SetWrap(bool on) {
    wrap_ = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setValue(0);
    Relayout();
}

int TerminalView::WrapColumns() const {
    // As wide as the view is beside its scroll bar, shown or not: the bar
    // coming and going would otherwise wrap the text anew, and that again.
    const int width = maximumViewportSize().width() - verticalScrollBar()->sizeHint().width();
    return std::max(1, int((width - kMargin) / char_w_));
}

int TerminalView::RowAt(qsizetype pos) const {
    const int line = LineOf(pos);
    const int64_t wrap = index_.wrap();
    if (wrap <= 0) return line;
    const int64_t seg = std::min<int64_t>((pos - LineStart(line)) / wrap, index_.rows(line) - 1);
    return index_.RowOf(line) + int(std::max<int64_t>(0, seg));
}

qsizetype TerminalView::RowStart(int row) const {
    const int line = index_.LineOfRow(row);
    return LineStart(line) + qsizetype(row - index_.RowOf(line)) * qsizetype(index_.wrap());
}

qsizetype TerminalView::RowEnd(int row) const {
    const int line = index_.LineOfRow(row);
    // A row the line goes on after ends before its last character: the place
    // after it is where the next row starts.
    if (row - index_.RowOf(line) + 1 < index_.rows(line)) {
        return RowStart(row) + qsizetype(index_.wrap()) - 1;
    }
    return LineEnd(line);
}

int TerminalView::TopRow() const {
    return verticalScrollBar()->value();
}

int TerminalView::LastVisibleLine() const {
    return index_.LineOfRow(std::min(rowCount() - 1, TopRow() + Rows() - 1));
}

void TerminalView::UpdateAll() {
    full_pending_ = true;
    viewport()->update();
}

int TerminalView::Take(const QString& text, int64_t first, std::span<const TextRun> runs,
                       int64_t keep_from) {
    const int64_t end = first + text.size();
    const int64_t shown_end = first_ + text_.size();
    keep_from = std::max(first_, std::min(keep_from, first));
    const bool follows = valid_ && first >= first_ && first <= shown_end && keep_from < shown_end &&
                         end >= shown_end;
    untaken_end_ = end;
    untaken_lines_ = 0;
    untaken_after_cr_ = false;
    if (!follows) {
        text_ = text;
        first_ = first;
        valid_ = true;
        index_.Reset(first);
        index_.Append(text_);
        runs_.Clear();
        runs_.Add(runs, first, end);
        return -1;
    }
    const QStringView fresh = QStringView(text).mid(qsizetype(shown_end - first));
    // The index takes the new lines before the cut, so a cut between CR and LF
    // leaves the same lines as indexing the kept text afresh.
    index_.Append(fresh);
    runs_.Add(runs, shown_end, end);
    const qsizetype cut = qsizetype(keep_from - first_);
    if (cut == 0) {
        text_ += fresh;
        return 0;
    }
    text_.remove(0, cut);
    text_ += fresh;
    first_ = keep_from;
    runs_.CutBefore(keep_from);
    // Same characters, fewer of them in front: a selection shrinks to what is left.
    anchor_ = std::max<qsizetype>(0, anchor_ - cut);
    caret_ = std::max<qsizetype>(0, caret_ - cut);
    return index_.CutBefore(keep_from);
}

void TerminalView::ShowText(const QString& text, int64_t first, std::span<const TextRun> runs) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const int old_top = v->value();
    const int old_left = h->value();
    const bool holds = hold_view_ || keep_place_;
    const bool follow = !holds || (atEnd() && !keep_place_ && !dragging_);
    const bool caret_at_end = anchor_ == caret_ && caret_ == text_.size();
    const bool caret_in_sight = CaretColumnInSight();
    const int64_t old_first = first_;
    const int64_t old_end = first_ + text_.size();
    int64_t keep_from = first;
    if (follow) {
        EndHold();
    } else if (valid_) {
        if (!holding_) StartHold(old_end);
        // The lines in sight stay, also where the terminal text's cut took them.
        keep_from = std::min(first, index_.start(index_.LineOfRow(old_top)));
        const bool joins = first <= old_end;
        if (!joins || first + text.size() - keep_from > kHeldTextLimit) {
            CountUntaken(text, first);
            UpdateBelow();
            return;
        }
    }
    const int64_t old_first_row = index_.firstRow();
    // A new text is shown from its end, as at the start.
    if (Take(text, first, runs, keep_from) < 0) {
        EndHold();
        anchor_ = caret_ = text_.size();
        {
            Holding hold(renumbering_);
            UpdateScrollBars();
            ScrollToCaret();
        }
        UpdateAll();
        return;
    }
    // Not holding, every new text puts the caret at the end and ends a selection.
    if (!holds || caret_at_end) anchor_ = caret_ = text_.size();
    // The top row's new number: rows cut from the front went before it.
    const int kept_top = old_top - int(index_.firstRow() - old_first_row);
    {
        Holding hold(renumbering_);
        UpdateScrollBars();
        if (!holds) {
            ScrollToCaret();
        } else {
            v->setValue(follow ? v->maximum() : std::max(0, kept_top));
            if (follow && caret_at_end && caret_in_sight) ScrollToCaret();
        }
    }
    UpdateBelow();
    // Lines that scrolled out of sight upward, as pixels to move.
    const int moved = v->value() - kept_top;
    const bool caret_moved = !holds && !caret_at_end;  // its old place and a selection go
    if (full_pending_ || caret_moved || h->value() != old_left || moved >= Rows()) {
        UpdateAll();
        return;
    }
    if (moved > 0) viewport()->scroll(0, -moved * line_h_);
    // The line that grew and the new ones.
    UpdateRows(RowAt(qsizetype(std::max<int64_t>(0, old_end - first_))) - v->value());
    // The first line's front was cut: its rows show other characters now.
    const int first_rows = index_.rows(0);
    if (first_ != old_first && v->value() < first_rows) UpdateRows(0, first_rows - v->value());
}

void TerminalView::UpdateRows(int from_row, int rows) {
    if (from_row > Rows()) return;
    from_row = std::max(0, from_row);
    const int height = rows < 0 ? viewport()->height() : rows * line_h_;
    viewport()->update(QRect(0, from_row * line_h_, viewport()->width(), height));
}

void TerminalView::ClearView() {
    EndHold();
    text_.clear();
    index_.Reset(first_);
    runs_.Clear();
    anchor_ = caret_ = 0;
    valid_ = false;
    Relayout();
}

void TerminalView::SetTextColours(bool on) {
    colours_ = on;
    UpdateAll();
}

QString TerminalView::toPlainText() const {
    return ViewForm(text_, false);
}

QString TerminalView::lineText(int line) const {
    return text_.mid(LineStart(line), LineEnd(line) - LineStart(line));
}

QString TerminalView::selectedText() const {
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

int TerminalView::firstVisibleLine() const {
    return index_.LineOfRow(TopRow());
}

bool TerminalView::atEnd() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void TerminalView::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    UpdateAll();
}

void TerminalView::SelectRange(qsizetype start, qsizetype end) {
    anchor_ = std::clamp<qsizetype>(start, 0, text_.size());
    caret_ = anchor_;
    ScrollToCaret();  // the match's start first, so a long one shows from its beginning
    MoveCaret(end, true);
}

QString TerminalView::selectedLines() const {
    const qsizetype s = selectionStart();
    return ViewForm(QStringView(text_).mid(s, selectionEnd() - s),
                    s > 0 && text_.at(s - 1) == u'\r');
}

void TerminalView::copy() const {
    if (selectionEnd() > selectionStart()) QGuiApplication::clipboard()->setText(selectedLines());
}

void TerminalView::OfferMouseSelection() {
    if (mouse_target_ && selectionEnd() > selectionStart()) {
        QGuiApplication::clipboard()->setText(selectedLines(), *mouse_target_);
    }
}

int TerminalView::Rows() const {
    return std::max(1, viewport()->height() / line_h_);
}
int TerminalView::Columns() const {
    return std::max(1, int((viewport()->width() - kMargin) / char_w_));
}
qreal TerminalView::ColumnX(qsizetype col) const {
    return kMargin + qreal(col) * char_w_;
}

void TerminalView::UpdateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, rowCount() - Rows()));
    v->setPageStep(Rows());
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const int64_t beyond = wrap_ ? 0 : index_.widest() + 1 - Columns();
    h->setRange(0, int(std::clamp<int64_t>(beyond, 0, INT32_MAX)));
    h->setPageStep(Columns());
    h->setSingleStep(1);
}

void TerminalView::ScrollToCaret() {
    const int row = RowAt(caret_);
    QScrollBar* v = verticalScrollBar();
    if (row < v->value()) {
        v->setValue(row);
    } else if (row >= v->value() + Rows()) {
        v->setValue(row - Rows() + 1);
    }
    if (wrap_) return;
    const int line = LineOf(caret_);
    const qsizetype col = caret_ - LineStart(line);
    QScrollBar* h = horizontalScrollBar();
    if (col < h->value()) {
        h->setValue(int(col));
    } else if (col >= h->value() + Columns()) {
        h->setValue(int(std::min<qsizetype>(col - Columns() + 1, INT32_MAX)));
    }
}

bool TerminalView::CaretColumnInSight() const {
    if (wrap_) return true;
    const qsizetype col = caret_ - LineStart(LineOf(caret_));
    const int left = horizontalScrollBar()->value();
    return col >= left && col < left + Columns();
}

void TerminalView::scrollContentsBy(int dx, int dy) {
    if (renumbering_) return;
    ScrolledByUser();
    if (dx != 0 || std::abs(dy) >= Rows()) {
        UpdateAll();
    } else {
        viewport()->scroll(0, dy * line_h_);
    }
}

void TerminalView::MoveCaret(qsizetype pos, bool extend) {
    caret_ = std::clamp<qsizetype>(pos, 0, text_.size());
    if (!extend) anchor_ = caret_;
    ScrollToCaret();
    UpdateAll();
}

qsizetype TerminalView::PosAt(QPoint p) const {
    const int row = std::clamp(TopRow() + p.y() / line_h_, 0, rowCount() - 1);
    const qsizetype col = std::max(0, qRound((p.x() - kMargin) / char_w_));
    const qsizetype pos = wrap_ ? RowStart(row) + std::min<qsizetype>(col, index_.wrap())
                                : RowStart(row) + horizontalScrollBar()->value() + col;
    return std::min(pos, LineEnd(index_.LineOfRow(row)));
}

void TerminalView::keyPressEvent(QKeyEvent* e) {
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int line = LineOf(caret_);
    // Up and Down go by rows, to the same column of the row.
    const int row = RowAt(caret_);
    const qsizetype col = caret_ - RowStart(row);
    auto to_row = [&](int target) {
        target = std::clamp(target, 0, rowCount() - 1);
        MoveCaret(std::min(RowStart(target) + col, RowEnd(target)), extend);
    };
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::Copy)) {
        copy();
    } else {
        switch (e->key()) {
            case Qt::Key_Up:
                to_row(row - 1);
                break;
            case Qt::Key_Down:
                to_row(row + 1);
                break;
            case Qt::Key_PageUp:
                to_row(row - Rows());
                break;
            case Qt::Key_PageDown:
                to_row(row + Rows());
                break;
            case Qt::Key_Left:
                MoveCaret(caret_ - 1, extend);
                break;
            case Qt::Key_Right:
                MoveCaret(caret_ + 1, extend);
                break;
            case Qt::Key_Home:
                MoveCaret(ctrl ? 0 : LineStart(line), extend);
                break;
            case Qt::Key_End:
                MoveCaret(ctrl ? text_.size() : LineEnd(line), extend);
                break;
            default:
                if (!IsTyped(e)) {
                    QAbstractScrollArea::keyPressEvent(e);
                    return;
                }
                emit typedText(e->text());
        }
    }
    e->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    if (!dragging_) follow_after_drag_ = atEnd() && !keep_place_;
    dragging_ = true;  // the view holds still under the pointer until the button is up
    MoveCaret(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TerminalView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) MoveCaret(PosAt(e->position().toPoint()), true);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    OfferMouseSelection();
    if (follow_after_drag_) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const qsizetype pos = PosAt(e->position().toPoint());
    const int line = LineOf(pos);
    auto word = [&](qsizetype i) {
        return i >= 0 && i < text_.size() && text_.at(i).isLetterOrNumber();
    };
    qsizetype s = pos;
    qsizetype t = pos;
    while (s > LineStart(line) && word(s - 1)) --s;
    while (t < LineEnd(line) && word(t)) ++t;
    anchor_ = s;
    MoveCaret(t, true);
    OfferMouseSelection();
}

// The caret shows only with the focus: its row is painted again when that changes.
void TerminalView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    UpdateRows(RowAt(caret_) - TopRow(), 1);
}

void TerminalView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    UpdateRows(RowAt(caret_) - TopRow(), 1);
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
