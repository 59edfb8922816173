// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/app.h"
#include "ui/modal.h"

namespace velko {

// F1: the help text in the main window's help_language until the window is
// closed (Escape, close box or Close). The language stays for the next opening.
void ShowHelpWindow(MainWindow& main);

// The window behind ShowHelpWindow.
class HelpWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit HelpWindow(MainWindow& main);
    QPlainTextEdit* text = nullptr;       // control 70
    QPushButton* language = nullptr;      // control 71
    QPushButton* close_button = nullptr;  // control 72
    QMenu* menu = nullptr;                // the text's popup: Copy (200), Select all (201)

    // The text's popup at the mouse pointer, with the text focused.
    void ShowPopup();

private:
    void ShowLanguage();
    void OnMenuEvent(int event);
};

}  // namespace velko
