// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/baud_dialogs.h"

#include "app/messages.h"
#include "app/settings.h"
#include "session/button_work.h"
#include "ui/main_window.h"

namespace velko {

namespace {

constexpr QSize kTerminalDialogSize(380, 210);
constexpr QSize kBootloaderDialogSize(380, 175);
constexpr char kBackground[] = "#1E1E1E";
constexpr char kButtonBack[] = "#2A2A2A";
constexpr int kRateX[4] = {6, 92, 178, 264};
constexpr int kRateRowY[2] = {26, 52};
constexpr int kRateW = 82, kRateH = 22;

QLabel* AddLabel(QWidget* parent, int control, const QString& text, const QRect& r,
                 const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("control") + QString::number(control));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    l->setAutoFillBackground(true);
    SetWidgetColours(l, colour, kBackground);
    return l;
}

QLineEdit* AddRateField(QWidget* parent, int control, int64_t rate, const QRect& r) {
    auto* f = new QLineEdit(QString::number(rate), parent);
    f->setObjectName(QStringLiteral("control") + QString::number(control));
    f->setGeometry(r);
    SetWidgetColours(f, "#44FF00", "#1A1A1A");
    return f;
}

QPushButton* AddButton(QWidget* parent, int control, const QString& text, const QRect& r) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("control") + QString::number(control));
    b->setGeometry(r);
    b->setAutoDefault(false);
    // The back colour is dark, so the default dark caption would not be readable.
    SetWidgetColours(b, "#DDDDDD", kButtonBack);
    return b;
}

// Both dialogs' two rows of rate buttons, numbered from 'first_control'.
std::array<QPushButton*, 8> AddRateRows(QWidget* parent, int first_control) {
    std::array<QPushButton*, 8> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = AddRateButton(parent, first_control + int(i), kRateX[i % 4], kRateRowY[i / 4],
                               kRateW, kRateH, kStandardRates[i]);
    }
    return out;
}

void FocusField(QLineEdit* f) {
    f->setFocus();
    f->selectAll();
}

}  // namespace

QPushButton* AddRateButton(QWidget* parent, int control, int x, int y, int w, int h, int64_t rate) {
    QPushButton* b = AddButton(parent, control, QString::number(rate), QRect(x, y, w, h));
    SetWidgetColours(b, "#44FF00", kButtonBack);
    return b;
}

TerminalBaudWindow::TerminalBaudWindow(MainWindow& main, int64_t rate)
    : ModalWindow(main, QStringLiteral("Terminal-Baudrate aendern"), kTerminalDialogSize,
                  kBackground, kTerminalBaudEscape) {
    AddLabel(this, 80, QStringLiteral("Standard-Baudraten (Klick = sofort live):"),
             QRect(6, 6, 368, 16), "#AAAAAA");
    rates = AddRateRows(this, 81);
    AddLabel(this, 89, QStringLiteral("Andere Baudrate (Enter = sofort live):"),
             QRect(6, 82, 368, 16), "#AAAAAA");
    field = AddRateField(this, 90, rate, QRect(6, 100, 368, 22));
    live = AddLabel(this, 91, QString(), QRect(6, 128, 368, 16), "#77CC77");
    ShowLiveRate();
    ok = AddButton(this, 92, QStringLiteral("OK"), QRect(206, 178, 82, 22));
    save = AddButton(this, 93, QStringLiteral("Save"), QRect(292, 178, 82, 22));
    sys = AddButton(this, 94, QString(), QRect(120, 178, 82, 22));
    ShowSysState();

    for (size_t i = 0; i < rates.size(); ++i) {
        connect(rates[i], &QPushButton::clicked, this, [this, i] {
            ApplyTerminalBaud(app_, kStandardRates[i]);
            field->setText(QString::number(kStandardRates[i]));
            ShowLiveRate();
        });
    }
    connect(field, &QLineEdit::returnPressed, this, [this] {
        ApplyTerminalBaud(app_, TypedRate(field->text()));
        ShowLiveRate();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(sys, &QPushButton::clicked, this, [this] {
        ToggleSystemMessages(app_.s);
        ShowSysState();
    });
    FocusField(field);
}

void TerminalBaudWindow::ShowLiveRate() {
    live->setText(QStringLiteral("Aktuell live gesetzt: ") + QString::number(app_.s.termbaud) +
                  QStringLiteral(" Baud"));
}

void TerminalBaudWindow::ShowSysState() {
    const bool on = app_.s.sysmsg;
    sys->setText(on ? QStringLiteral("SYS ON") : QStringLiteral("SYS OFF"));
    sys->setToolTip(on ? QStringLiteral("[SYS] Ausschalten") : QStringLiteral("[SYS] Einschalten"));
}

void TerminalBaudDialog(MainWindow& main, int64_t rate) {
    main.dialog_result = false;
    {
        TerminalBaudWindow window(main, rate);
        main.dialog_result = window.Run() == QDialog::Accepted;
    }
    if (main.dialog_result) SaveTerminalBaudAsDefault(main.app());
}

BootloaderBaudWindow::BootloaderBaudWindow(MainWindow& main, const QString& title, int64_t rate)
    : ModalWindow(main, title, kBootloaderDialogSize, kBackground, kBootloaderBaudEscape) {
    AddLabel(this, 30, QStringLiteral("Standard-Baudraten:"), QRect(6, 6, 368, 16), "#AAAAAA");
    rates = AddRateRows(this, 31);
    AddLabel(this, 39, QStringLiteral("Andere Baudrate (freie Eingabe):"), QRect(6, 82, 368, 16),
             "#AAAAAA");
    field = AddRateField(this, 40, rate, QRect(6, 100, 284, 22));
    ok = AddButton(this, 41, QStringLiteral("OK"), QRect(296, 100, 38, 22));
    cancel = AddButton(this, 42, QStringLiteral("X"), QRect(338, 100, 38, 22));

    for (size_t i = 0; i < rates.size(); ++i) {
        connect(rates[i], &QPushButton::clicked, this, [this, i] { Choose(kStandardRates[i]); });
    }
    connect(ok, &QPushButton::clicked, this, [this] { Choose(TypedRate(field->text())); });
    connect(field, &QLineEdit::returnPressed, this, [this] { Choose(TypedRate(field->text())); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    FocusField(field);
}

void BootloaderBaudWindow::Choose(int64_t rate) {
    chosen = rate;
    accept();
}

int64_t BootloaderBaudDialog(MainWindow& main, const QString& title, int64_t rate) {
    main.dialog_result = false;
    BootloaderBaudWindow window(main, title, rate);
    main.dialog_result = window.Run() == QDialog::Accepted;
    if (!main.dialog_result) return 0;
    return window.chosen >= kMinBaud && window.chosen <= kMaxBaud ? window.chosen : 0;
}

}  // namespace velko
