// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_requester.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

namespace velko {

QString QtFilterFromPatterns(const QString& patterns) {
    const QStringList parts = patterns.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QString& given = parts[i + 1];
        QString pattern = given;
        pattern.replace(';', ' ');
        if (pattern == "*.*") pattern = "*";
        const QString shown = " (" + given + ")";
        if (label.endsWith(shown)) label.chop(shown.size());
        filters << label + " (" + pattern + ")";
    }
    return filters.join(";;");
}

QtFileRequester::QtFileRequester(std::function<QWidget*()> owner, QFileDialog::Options extra)
    : owner_(std::move(owner)), options_(extra | QFileDialog::DontConfirmOverwrite) {}

QWidget* QtFileRequester::Parent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return owner_ ? owner_() : nullptr;
}

// The window the requester belonged to gets the keyboard back: without a
// window manager nobody else gives it, and Alt+X or Return would go nowhere.
QString QtFileRequester::open_file(const QString& title, const QString& default_name,
                                   const QString& patterns) {
    const QPointer<QWidget> parent = Parent();
    QString path = QFileDialog::getOpenFileName(parent, title, default_name,
                                                QtFilterFromPatterns(patterns), nullptr, options_);
    if (parent) parent->activateWindow();
    return path;
}

QString QtFileRequester::save_file(const QString& title, const QString& default_name,
                                   const QString& patterns) {
    const QPointer<QWidget> parent = Parent();
    QString path = QFileDialog::getSaveFileName(parent, title, default_name,
                                                QtFilterFromPatterns(patterns), nullptr, options_);
    if (parent) parent->activateWindow();
    return path;
}

}  // namespace velko
