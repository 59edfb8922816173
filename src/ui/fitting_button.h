// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPushButton>
#include <QString>

namespace velko {

// 'font' narrowed just enough for 'text' to fit in 'room' pixels; unchanged
// when it fits already. Narrower than half its width it does not go.
QFont FittingFont(QFont font, const QString& text, int room);

// A push button whose caption is drawn narrower when it would not fit between
// the button's edges (COM255: Close in a button 80 pixels wide), so it is never
// cut off; captions that fit keep the button's font.
class FittingButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // The font the caption is drawn in, and the room it has: the style's
    // contents area less a free column on either side.
    QFont CaptionFont() const;
    int CaptionRoom() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace velko
