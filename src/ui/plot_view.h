// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "platform/atomic_file.h"
#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "plot/view_state.h"
#include "ui/wheel_steps.h"

class QScrollBar;

namespace velko {

// Shows a PlotModel: the wheel zooms, the scroll bar moves through the
// history, the pointer draws the cursor line, a click on a legend entry hides
// or shows that series. It never takes the keyboard focus, so the input line
// keeps it; the window's keys reach it through the slots.
class PlotView : public QWidget {
    Q_OBJECT
public:
    explicit PlotView(const PlotModel* model, QWidget* parent = nullptr);

    // Call after the model took new text (or was cleared): moves the scroll
    // bar and repaints, unless the picture is paused.
    void dataChanged();

    PlotViewState& state() { return state_; }
    const PlotViewState& state() const { return state_; }
    uint32_t hidden() const { return hidden_; }  // bit s: series s is hidden
    void setHidden(uint32_t mask);
    // Where the last paint put things, and what the cursor line shows.
    const PlotLayout& layout() const { return layout_; }
    CursorReading cursorReading() const;
    // The plot as shown, without the cursor line and the scroll bar.
    QImage picture() const;
    // "Save picture...": a PNG, written whole or not at all.
    FileResult savePicture(const QString& path) const;

public slots:
    void togglePause();
    void home();
    void end();
    // Page Up (-1) and Page Down (1): the view moves by its span.
    void page(int pages);
    void setFixedRange(double a, double b);
    void clearFixedRange();
    // "Copy picture".
    void copyPicture() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    QSize plotSize() const;
    PlotPaintJob job(int cursor_x) const;
    void viewChanged();
    void syncScrollBar();
    void scrolled(int value);

    const PlotModel* model_;
    PlotViewState state_;
    uint32_t hidden_ = 0;
    int cursor_x_ = -1;
    PlotLayout layout_;
    QScrollBar* bar_;
    WheelSteps wheel_;
    bool syncing_ = false;  // the scroll bar is being set, not moved by the user
};

}  // namespace velko
