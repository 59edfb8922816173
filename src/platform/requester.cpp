#include "platform/requester.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace velko {

QString QtFilterFromPatterns(const QString& patterns) {
    const QStringList parts = patterns.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        if (pattern == "*.*") pattern = "*";
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters.join(";;");
}

QString QtFileRequester::open_file(const QString& title, const QString& default_name,
                                   const QString& patterns) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, default_name,
                                        QtFilterFromPatterns(patterns));
}

QString QtFileRequester::save_file(const QString& title, const QString& default_name,
                                   const QString& patterns) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, default_name,
                                        QtFilterFromPatterns(patterns));
}

}  // namespace velko
