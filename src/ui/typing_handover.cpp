// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typing_handover.h"

namespace velko {

void HandTypingOver(TerminalView* view, QLineEdit* input) {
    QObject::connect(view, &TerminalView::typedText, input, [input](const QString& text) {
        input->setFocus(Qt::OtherFocusReason);
        input->insert(text);
    });
}

}  // namespace velko
