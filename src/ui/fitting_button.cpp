// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fitting_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velko {

namespace {

constexpr int kNarrowestStretch = 50;  // per cent of the font's own width
// Glyphs may ink a pixel beyond their advance; a column either side stays free
// so the caption never touches the frame.
constexpr int kInkMargin = 1;

}  // namespace

QFont FittingFont(QFont font, const QString& text, int room) {
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide <= room || room <= 0) return font;
    // Glyph widths round, so the first guess may still be a pixel too wide.
    for (int stretch = 100 * room / wide; stretch > kNarrowestStretch; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) return font;
    }
    font.setStretch(kNarrowestStretch);
    return font;
}

int FittingButton::CaptionRoom() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() -
           2 * kInkMargin;
}

QFont FittingButton::CaptionFont() const {
    return FittingFont(font(), text(), CaptionRoom());
}

void FittingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFont caption = CaptionFont();
    painter.setFont(caption);
    option.fontMetrics = QFontMetrics(caption);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace velko
