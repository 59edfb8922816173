// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

#include "ui/main_window.h"

namespace velko {

QPoint PlaceDialogOn(QPoint main_pos, QSize main_inner, QSize screen, QSize dialog, int margin) {
    int x = main_pos.x() + (main_inner.width() - dialog.width()) / 2;
    int y = main_pos.y() + (main_inner.height() - dialog.height()) / 2;
    if (x + dialog.width() > screen.width()) x = screen.width() - dialog.width() - margin;
    if (y + dialog.height() > screen.height()) y = screen.height() - dialog.height() - margin;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return {x, y};
}

QPoint PlaceDialog(const MainWindow& main, int w, int h, int margin) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->geometry().size() : QSize(w, h);
    return PlaceDialogOn(main.frameGeometry().topLeft(), main.size(), screen_size, QSize(w, h),
                         margin);
}

void BeginModal(MainWindow& main, QWidget* window) {
    if (!window) return;
    if (window->parentWidget() != &main) window->setParent(&main, window->windowFlags());
    main.setEnabled(false);
    // Disabling a window passes on to the windows it owns; this one must stay usable.
    window->setEnabled(true);
}

void EndModal(MainWindow& main) {
    main.setEnabled(true);
    main.activateWindow();
}

ModalWindow::ModalWindow(MainWindow& main, const QString& title, QSize inner,
                         const char* background, int escape_event, int margin)
    : QDialog(&main), main_(main), app_(main.app()), escape_event_(escape_event) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setFixedSize(inner);
    setAutoFillBackground(true);
    SetWidgetColours(this, "#FFFFFF", background);
    move(PlaceDialog(main, inner.width(), inner.height(), margin));
    if (escape_event_ != 0) {
        connect(this, &ModalWindow::menuEvent, this, [this](int event) {
            if (event == escape_event_) reject();
        });
    }
}

int ModalWindow::Run() {
    BeginModal(main_, this);
    const int result = exec();
    hide();
    EndModal(main_);
    return result;
}

void ModalWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            if (escape_event_ != 0) emit menuEvent(escape_event_);
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

void SetToolkitColours(QWidget* w) {
    const QPalette standard = QApplication::palette(w);
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::Window, QPalette::Base, QPalette::Button}) {
            pal.setColor(group, role, standard.color(group, role));
        }
    }
    w->setPalette(pal);
}

void SetWidgetColours(QWidget* w, const char* text, const char* back) {
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            pal.setColor(group, role, QColor(text));
        }
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            pal.setColor(group, role, QColor(back));
        }
    }
    w->setPalette(pal);
}

}  // namespace velko
