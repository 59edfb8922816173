#include "ui/input_frame.h"

namespace velko {

void FrameInputLine(QLineEdit* input) {
    // A style sheet that draws a frame draws the background too: both colours are given.
    input->setStyleSheet(
        QStringLiteral("QLineEdit { color: #44FF00; background: #000000; border: 1px solid #3C8C28;"
                       " border-radius: 2px; padding: 0 2px;"
                       " selection-color: #000000; selection-background-color: #44FF00; }"
                       "QLineEdit:focus { border-color: #44FF00; }"));
}

}  // namespace velko
