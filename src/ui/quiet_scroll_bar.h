// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QScrollBar>

namespace velko {

// A scroll bar that repaints only when what it shows changes. Drawing a scroll
// bar costs about as much as a screenful of text, and a view that grows every
// tick changes the range every tick, mostly without moving the thumb a pixel.
class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Look {
        QRect thumb;
        bool at_min = false, at_max = false;
        bool operator==(const Look&) const = default;
    };
    Look Now() const;
    Look painted_;
    bool check_pending_ = false;
};

}  // namespace velko
