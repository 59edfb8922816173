// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <array>
#include <cstdint>

#include "app/app.h"
#include "app/settings.h"
#include "ui/modal.h"

namespace velko {

// The rate buttons of both dialogs, in button order (two rows of four).
constexpr std::array<int64_t, 8> kStandardRates = {9600,   19200,  38400,  57600,
                                                   115200, 230400, 460800, 921600};

// A push button captioned with 'rate' in decimal.
QPushButton* AddRateButton(QWidget* parent, int control, int x, int y, int w, int h, int64_t rate);

// The T-Baud dialog: every pick acts live (ApplyTerminalBaud); Save makes the
// rate in force the default the settings file stores. Sets dialog_result.
void TerminalBaudDialog(MainWindow& main, int64_t rate);
// The BL-Baud dialog: the chosen rate, or 0 when cancelled or out of range.
// Sets dialog_result; the core asks it through WindowAsker::rate.
int64_t BootloaderBaudDialog(MainWindow& main, const QString& title, int64_t rate);

// The windows behind the two dialogs; the functions above build and run them.
class TerminalBaudWindow : public ModalWindow {
    Q_OBJECT
public:
    TerminalBaudWindow(MainWindow& main, int64_t rate);
    std::array<QPushButton*, 8> rates{};
    QLineEdit* field = nullptr;   // control 90
    QLabel* live = nullptr;       // control 91
    QPushButton* ok = nullptr;    // control 92
    QPushButton* save = nullptr;  // control 93
    QPushButton* sys = nullptr;   // control 94

private:
    void ShowLiveRate();
    void ShowSysState();
};

class BootloaderBaudWindow : public ModalWindow {
    Q_OBJECT
public:
    BootloaderBaudWindow(MainWindow& main, const QString& title, int64_t rate);
    std::array<QPushButton*, 8> rates{};
    QLineEdit* field = nullptr;     // control 40
    QPushButton* ok = nullptr;      // control 41
    QPushButton* cancel = nullptr;  // control 42
    int64_t chosen = 0;

private:
    void Choose(int64_t rate);
};

}  // namespace velko
