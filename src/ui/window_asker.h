// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include "platform/asker.h"

namespace velko {

class MainWindow;

// The window's answers to the core's questions: the toolkit's file requesters
// and the program's own dialogs (the one-line question, the BL-Baud rates).
// A requester belongs to the modal window in front, else to the main window:
// one that belongs to no window counts as a window of its own, and closing it
// would look like closing the program's last window. 'extra' adds requester
// options (a test asks for the toolkit's own dialog rather than a desktop one).
class WindowAsker : public Asker {
public:
    explicit WindowAsker(MainWindow& main, QFileDialog::Options extra = {});
    QString open_file(const QString& title, const QString& default_name,
                      const QString& patterns) override;
    QString save_file(const QString& title, const QString& default_name,
                      const QString& patterns) override;
    std::optional<QString> line(const QString& title, const QString& prompt,
                                const QString& text) override;
    int64_t rate(const QString& title, int64_t rate) override;

private:
    enum class Kind { open, save };
    QString Requester(Kind kind, const QString& title, const QString& default_name,
                      const QString& patterns);
    MainWindow& main_;
    QFileDialog::Options options_;
};

// "HEX files|*.hex|All|*.*" -> "HEX files (*.hex);;All (*)"; a label that
// already ends with its pattern in parentheses keeps it once.
QString QtFilterFromPatterns(const QString& patterns);

}  // namespace velko
