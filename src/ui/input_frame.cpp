// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_frame.h"

namespace velko {

namespace {

// A style sheet that draws a frame draws the background too: both colours are given.
void Frame(QLineEdit* edit, const char* text, const char* border) {
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: #000000; border: 1px solid %2;"
                       " border-radius: 2px; padding: 0 2px;"
                       " selection-color: #000000; selection-background-color: %1; }"
                       "QLineEdit:focus { border-color: %1; }")
            .arg(QLatin1String(text), QLatin1String(border)));
}

}  // namespace

void FrameInputLine(QLineEdit* input) {
    Frame(input, "#44FF00", "#3C8C28");
}

void FrameFindField(QLineEdit* edit) {
    Frame(edit, "#FFCC88", "#8C7050");
}

}  // namespace velko
