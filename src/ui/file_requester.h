// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/requester.h"

namespace velko {

// The toolkit's requesters. Each belongs to the modal window in front, else to
// 'owner' (the main window): a requester that belongs to no window counts as a
// window of its own, and closing it would look like closing the program's last
// window. Saving never asks about an existing file (a log appends to it).
class QtFileRequester : public FileRequester {
public:
    explicit QtFileRequester(std::function<QWidget*()> owner, QFileDialog::Options extra = {});
    QString open_file(const QString& title, const QString& default_name,
                      const QString& patterns) override;
    QString save_file(const QString& title, const QString& default_name,
                      const QString& patterns) override;

private:
    QWidget* Parent() const;
    std::function<QWidget*()> owner_;
    QFileDialog::Options options_;
};

// "HEX files|*.hex|All|*.*" -> "HEX files (*.hex);;All (*)"; a label that
// already ends with its pattern in parentheses keeps it once.
QString QtFilterFromPatterns(const QString& patterns);

}  // namespace velko
