// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_window.h"

#include <QCursor>

#include "ui/controls.h"
#include "ui/help_texts.h"
#include "ui/main_window.h"

namespace velko {

namespace {
constexpr QSize kHelpSize(640, 480);
constexpr int kScreenMargin = 6;  // keeps the window's edge off the screen's edge
}  // namespace

HelpWindow::HelpWindow(MainWindow& main)
    : ModalWindow(main, QStringLiteral("Velko - Help"), kHelpSize, "#000000", kHelpEscape,
                  kScreenMargin) {
    QFont text_font(QStringLiteral("Consolas"), 9);
    text_font.setStyleHint(QFont::Monospace);
    text_font.setStyleStrategy(QFont::PreferQuality);
    QFont button_font(QStringLiteral("Verdana"), 9, QFont::Bold);
    button_font.setStyleStrategy(QFont::PreferQuality);

    text = new QPlainTextEdit(this);
    text->setObjectName("control70");
    text->setGeometry(8, 8, 624, 434);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setFont(text_font);
    SetWidgetColours(text, "#FFEE00", "#000000");
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, &HelpWindow::ShowPopup);

    menu = new QMenu(this);
    const std::pair<int, const char*> items[] = {{kPopupCopy, "Kopieren\tStrg+C"},
                                                 {kPopupSelectAll, "Alles markieren\tStrg+A"}};
    for (const auto& [event, caption] : items) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, event = event] { emit menuEvent(event); });
    }
    connect(this, &ModalWindow::menuEvent, this, &HelpWindow::OnMenuEvent);

    language = new QPushButton(this);
    language->setObjectName("control71");
    language->setGeometry(8, 446, 100, 26);
    close_button = new QPushButton(QStringLiteral("Close"), this);
    close_button->setObjectName("control72");
    close_button->setGeometry(548, 446, 84, 26);
    for (QPushButton* b : {language, close_button}) {
        b->setFont(button_font);
        b->setAutoDefault(false);
        SetWidgetColours(b, "#FFEE00", "#000000");
    }
    connect(language, &QPushButton::clicked, this, [this] {
        main_.help_language = main_.help_language == HelpLanguage::english ? HelpLanguage::german
                                                                           : HelpLanguage::english;
        ShowLanguage();
    });
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    ShowLanguage();
}

void HelpWindow::ShowLanguage() {
    text->setPlainText(HelpText(main_.help_language));
    // The button names the language it switches to.
    language->setText(main_.help_language == HelpLanguage::english ? QStringLiteral("Deutsch")
                                                                   : QStringLiteral("English"));
}

void HelpWindow::ShowPopup() {
    text->setFocus();
    menu->popup(QCursor::pos() - QPoint(1, 1));
}

void HelpWindow::OnMenuEvent(int event) {
    if (event == kPopupCopy) {
        text->copy();
    } else if (event == kPopupSelectAll) {
        text->selectAll();
    }
}

void ShowHelpWindow(MainWindow& main) {
    HelpWindow window(main);
    window.Run();
}

}  // namespace velko
