// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/hex_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace velko {

HexCanvas::HexCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HexCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    emit painting(painter);
}

void HexCanvas::wheelEvent(QWheelEvent* e) {
    const int notches = wheel_.Add(e->angleDelta().y());
    if (notches != 0) emit wheelNotches(notches);
    e->accept();
}

void HexCanvas::enterEvent(QEnterEvent*) {
    setFocus(Qt::MouseFocusReason);
}

void HexCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        emit leftDown(e->position().toPoint(), e->modifiers() & Qt::ShiftModifier);
    } else if (e->button() == Qt::RightButton) {
        emit rightDown(e->position().toPoint());
    }
}

void HexCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) emit mouseMoved(e->position().toPoint());
}

void HexCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit leftUp(e->position().toPoint());
}

}  // namespace velko
