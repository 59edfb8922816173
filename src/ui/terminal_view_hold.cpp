// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/terminal_view.h"

namespace velko {

namespace {
// The notice of new lines below; a click on it goes to the end.
class BelowNotice : public QLabel {
public:
    BelowNotice(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent), clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) clicked_();
        e->accept();
    }

private:
    std::function<void()> clicked_;
};

// Line ends in 'text' as the view breaks lines: CR, lone LF, CR LF once.
int64_t LineEnds(QStringView text, bool& after_cr) {
    int64_t n = 0;
    for (QChar c : text) {
        if (c == u'\r' || (c == u'\n' && !after_cr)) ++n;
        after_cr = c == u'\r';
    }
    return n;
}
}  // namespace

void TerminalView::BuildBelowNotice() {
    below_ = new BelowNotice(this, [this] {
        QScrollBar* v = verticalScrollBar();
        v->setValue(v->maximum());
    });
    below_->setTextFormat(Qt::PlainText);
    below_->setAutoFillBackground(true);
    below_->setMargin(3);
    below_->setCursor(Qt::PointingHandCursor);
    below_->setToolTip(QStringLiteral("Click to go to the end"));
    // Dark on light, so it stands apart from the text under it.
    QPalette pal = below_->palette();
    pal.setColor(QPalette::Window, QColor(0xFFCC88));
    pal.setColor(QPalette::WindowText, Qt::black);
    below_->setPalette(pal);
    below_->hide();
}

void TerminalView::SetHoldView(bool on) {
    hold_view_ = on;
}

void TerminalView::StartHold(int64_t end) {
    holding_ = true;
    hold_start_ = end;
    untaken_end_ = end;
    untaken_lines_ = 0;
    untaken_after_cr_ = false;
}

void TerminalView::EndHold() {
    holding_ = false;
    untaken_lines_ = 0;
    below_->hide();
}

void TerminalView::CountUntaken(const QString& text, int64_t first) {
    const int64_t end = first + text.size();
    const int64_t from = std::max(untaken_end_, first);
    if (from > untaken_end_) untaken_after_cr_ = false;  // the cut took what was between
    if (from < end) {
        untaken_lines_ +=
            LineEnds(QStringView(text).sliced(qsizetype(from - first)), untaken_after_cr_);
        untaken_end_ = end;
    }
}

int64_t TerminalView::newLinesBelow() const {
    if (!holding_) return 0;
    const int last = lineCount() - 1;
    // An empty last line is only the place for the next one.
    const int last_line = last > 0 && index_.start(last) == index_.end(last) ? last - 1 : last;
    const int below = last_line - std::min(last, LastVisibleLine());
    int arrived = last_line + 1;  // the front was let go past the hold's start: all are new
    if (hold_start_ >= first_) {
        const int line = index_.LineOf(hold_start_);
        arrived = last_line - line + (index_.start(line) == hold_start_ ? 1 : 0);
    }
    return std::max(0, std::min(below, arrived)) + untaken_lines_;
}

void TerminalView::UpdateBelow() {
    const int64_t n = newLinesBelow();
    if (n <= 0) {
        below_->hide();
        return;
    }
    below_->setText(n == 1 ? QStringLiteral("1 new line below")
                           : QStringLiteral("%1 new lines below").arg(n));
    below_->adjustSize();
    const QRect room = viewport()->geometry();
    below_->move(room.right() + 1 - below_->width() - 6, room.bottom() + 1 - below_->height() - 6);
    below_->show();
    below_->raise();
}

void TerminalView::ScrolledByUser() {
    if (holding_ && atEnd() && !keep_place_ && !dragging_) {
        EndHold();
        // Lines it kept past the cut go and lines it did not take come, once
        // the scroll is over.
        QMetaObject::invokeMethod(
            this, [this] { emit wantsText(); }, Qt::QueuedConnection);
        return;
    }
    UpdateBelow();
}

void TerminalView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (holding_) UpdateBelow();
}

}  // namespace velko
