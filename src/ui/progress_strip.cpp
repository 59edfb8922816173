// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_strip.h"

#include <QPainter>

#include <algorithm>

namespace velko {

namespace {
// The status line's own colours, with the bar a shade that keeps its text readable.
const QColor kBack(0x1A, 0x1A, 0x1A);
const QColor kBar(0x2E, 0x5C, 0x1A);
const QColor kText(0xFF, 0xCC, 0x88);
}  // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressStrip::set(int percent, const QString& text) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_ && text == text_) return;
    percent_ = percent;
    text_ = text;
    update();
}

void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBack);
    p.fillRect(QRect(0, 0, width() * percent_ / 100, height()), kBar);
    p.setPen(kText);
    p.setFont(font());
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

}  // namespace velko
