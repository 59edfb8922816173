// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/quiet_scroll_bar.h"

#include <QStyleOptionSlider>

namespace velko {

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

QuietScrollBar::Look QuietScrollBar::Now() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The arrows look different at either end of the range.
    return Look{
        style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}

void QuietScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A new range and then a new value often end where they began: look once
    // both are set.
    if (check_pending_) return;
    check_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            check_pending_ = false;
            if (!(Now() == painted_)) update();
        },
        Qt::QueuedConnection);
}

void QuietScrollBar::paintEvent(QPaintEvent* e) {
    painted_ = Now();
    QScrollBar::paintEvent(e);
}

}  // namespace velko
