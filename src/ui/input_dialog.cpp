// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_dialog.h"

#include "ui/main_window.h"

namespace velko {

InputWindow::InputWindow(MainWindow& main, const QString& title, const QString& prompt_text,
                         const QString& text)
    : ModalWindow(main, title, QSize(380, 115), "#2A2A2A", 0) {
    prompt = new QLabel(prompt_text, this);
    prompt->setTextFormat(Qt::PlainText);
    prompt->setGeometry(4, 8, 372, 20);
    SetWidgetColours(prompt, "#DDDDDD", "#2A2A2A");
    field = new QLineEdit(text, this);
    field->setGeometry(4, 32, 372, 22);
    SetWidgetColours(field, "#44FF00", "#1A1A1A");
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(216, 68, 76, 22);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(298, 68, 76, 22);
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        SetToolkitColours(b);  // plain buttons in the dark window
    }

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(field, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    field->setFocus();
    field->selectAll();
}

QString InputDialog(MainWindow& main, const QString& title, const QString& prompt,
                    const QString& text) {
    main.dialog_result = false;
    InputWindow window(main, title, prompt, text);
    main.dialog_result = window.Run() == QDialog::Accepted;
    return main.dialog_result ? window.field->text() : QString();
}

}  // namespace velko
