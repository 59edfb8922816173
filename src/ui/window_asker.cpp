// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_asker.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include "ui/baud_dialogs.h"
#include "ui/input_dialog.h"
#include "ui/main_window.h"

namespace velko {

QString QtFilterFromPatterns(const QString& patterns) {
    const QStringList parts = patterns.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QString& given = parts[i + 1];
        QString pattern = given;
        pattern.replace(u';', u' ');
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        const QString shown = QStringLiteral(" (") + given + QStringLiteral(")");
        if (label.endsWith(shown)) label.chop(shown.size());
        filters << label + QStringLiteral(" (") + pattern + QStringLiteral(")");
    }
    return filters.join(QStringLiteral(";;"));
}

WindowAsker::WindowAsker(MainWindow& main, QFileDialog::Options extra)
    : main_(main), options_(extra | QFileDialog::DontConfirmOverwrite) {}

// The window the requester belonged to gets the keyboard back: without a
// window manager nobody else gives it, and Alt+X or Return would go nowhere.
QString WindowAsker::Requester(Kind kind, const QString& title, const QString& default_name,
                               const QString& patterns) {
    QWidget* modal = QApplication::activeModalWidget();
    const QPointer<QWidget> parent = modal ? modal : &main_;
    const QString filter = QtFilterFromPatterns(patterns);
    QString path =
        kind == Kind::open
            ? QFileDialog::getOpenFileName(parent, title, default_name, filter, nullptr, options_)
            : QFileDialog::getSaveFileName(parent, title, default_name, filter, nullptr, options_);
    if (parent) parent->activateWindow();
    return path;
}

QString WindowAsker::open_file(const QString& title, const QString& default_name,
                               const QString& patterns) {
    return Requester(Kind::open, title, default_name, patterns);
}

QString WindowAsker::save_file(const QString& title, const QString& default_name,
                               const QString& patterns) {
    return Requester(Kind::save, title, default_name, patterns);
}

std::optional<QString> WindowAsker::line(const QString& title, const QString& prompt,
                                         const QString& text) {
    QString entered = InputDialog(main_, title, prompt, text);
    if (!main_.dialog_result) return std::nullopt;
    return entered;
}

int64_t WindowAsker::rate(const QString& title, int64_t rate) {
    return BootloaderBaudDialog(main_, title, rate);
}

}  // namespace velko
