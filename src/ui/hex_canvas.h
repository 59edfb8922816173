// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "ui/wheel_steps.h"

namespace velko {

// The drawing surface of the hex views. It takes the focus when the mouse
// enters and reports mouse actions in canvas pixels; what is drawn is set by
// the hex views through the painter callback.
class HexCanvas : public QWidget {
    Q_OBJECT
public:
    explicit HexCanvas(QWidget* parent = nullptr);

signals:
    void wheelNotches(int notches);
    void leftDown(QPoint pos, bool shift);
    void mouseMoved(QPoint pos);
    void leftUp(QPoint pos);
    void rightDown(QPoint pos);
    void painting(QPainter& painter);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    WheelSteps wheel_;
};

}  // namespace velko
