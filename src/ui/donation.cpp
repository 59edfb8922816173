// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/donation.h"

namespace velko {

namespace {

// A build may name its own page with -DVELKO_DONATION_URL="...".
#ifdef VELKO_DONATION_URL
constexpr char kDonationUrl[] = VELKO_DONATION_URL;
#else
constexpr char kDonationUrl[] = "https://www.paypal.com/donate/?hosted_button_id=VELKO";
#endif

constexpr QSize kDonationSize(360, 140);
constexpr int kScreenMargin = 6;  // keeps the window's edge off the screen's edge
constexpr char kBackground[] = "#1A1A1A";

QPushButton* AddButton(QWidget* parent, int control, const QString& text, const QRect& r,
                       const QFont& font, const char* colour, const char* back) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("control") + QString::number(control));
    b->setGeometry(r);
    b->setFont(font);
    b->setAutoDefault(false);
    SetWidgetColours(b, colour, back);
    return b;
}

}  // namespace

QString DonationAddress() {
    return QString::fromLatin1(kDonationUrl);
}

DonationWindow::DonationWindow(MainWindow& main)
    // No Escape here: only Later and the close box leave.
    : ModalWindow(main, QStringLiteral("Support Velko"), kDonationSize, kBackground, 0,
                  kScreenMargin) {
    QFont label_font(QStringLiteral("Verdana"), 8);
    label_font.setStyleStrategy(QFont::PreferQuality);
    QFont button_font(QStringLiteral("Verdana"), 9, QFont::Bold);
    button_font.setStyleStrategy(QFont::PreferQuality);

    label =
        new QLabel(QStringLiteral("Velko is free software for everyone who works with Arduino.\n"
                                  "If it saves you time - a small donation is welcome!"),
                   this);
    label->setObjectName("control50");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setGeometry(8, 8, 344, 34);
    label->setFont(label_font);
    label->setAutoFillBackground(true);
    SetWidgetColours(label, "#CCCCCC", kBackground);

    address = AddButton(this, 51, DonationAddress(), QRect(8, 48, 344, 26), button_font, "#FFAA22",
                        kBackground);
    donate = AddButton(this, 52, QStringLiteral("Spend  [ PayPal ]"), QRect(8, 86, 168, 28),
                       button_font, "#66FF00", "#004400");
    later = AddButton(this, 53, QStringLiteral("Later"), QRect(184, 86, 168, 28), button_font,
                      "#888888", "#2A2A2A");

    connect(address, &QPushButton::clicked, this, &DonationWindow::OpenPage);
    connect(donate, &QPushButton::clicked, this, [this] {
        OpenPage();
        accept();
    });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
}

void DonationWindow::OpenPage() {
    // The browser starts on its own; a page that does not open is not reported.
    if (app_.p.browser) app_.p.browser->open_url(DonationAddress());
}

void ShowDonationWindow(MainWindow& main) {
    DonationWindow window(main);
    window.Run();
}

}  // namespace velko
