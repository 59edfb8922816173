// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "app/app.h"
#include "ui/modal.h"

namespace velko {

// A modal one-line question: the entered text after OK or Return, an empty
// text after Cancel or the close box. Sets the main window's dialog_result to
// true or false; the core asks it through WindowAsker::line.
QString InputDialog(MainWindow& main, const QString& title, const QString& prompt,
                    const QString& text);

// The window behind InputDialog.
class InputWindow : public ModalWindow {
    Q_OBJECT
public:
    InputWindow(MainWindow& main, const QString& title, const QString& prompt, const QString& text);
    QLabel* prompt = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

}  // namespace velko
