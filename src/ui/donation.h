// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

#include "app/app.h"
#include "ui/modal.h"

namespace velko {

// The web address of the donation page.
QString DonationAddress();

// The Donate button: a small window offering the donation page, which opens
// in the desktop's browser as often as it is clicked.
void ShowDonationWindow(MainWindow& main);

// The window behind ShowDonationWindow.
class DonationWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit DonationWindow(MainWindow& main);
    QLabel* label = nullptr;         // control 50
    QPushButton* address = nullptr;  // control 51: opens the page, stays open
    QPushButton* donate = nullptr;   // control 52: opens the page and closes
    QPushButton* later = nullptr;    // control 53

private:
    void OpenPage();
};

}  // namespace velko
