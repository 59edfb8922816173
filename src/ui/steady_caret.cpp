// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/steady_caret.h"

#include <QApplication>
#include <QEvent>

namespace velko {

SteadyCaret::SteadyCaret(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        Hold(edit_->hasFocus() && text.size() > kBlinkingCaretChars);
    });
}

SteadyCaret::~SteadyCaret() {
    Hold(false);
}

// Seen before the line edit's own handler, so it starts blinking with the
// blink time already set for its text.
bool SteadyCaret::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        Hold(edit_->text().size() > kBlinkingCaretChars);
    } else if (e->type() == QEvent::FocusOut) {
        Hold(false);
    }
    return false;
}

void SteadyCaret::Hold(bool hold) {
    if (hold == (saved_flash_ms_ >= 0)) return;
    if (hold) {
        saved_flash_ms_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    } else {
        QApplication::setCursorFlashTime(saved_flash_ms_);
        saved_flash_ms_ = -1;
    }
}

}  // namespace velko
