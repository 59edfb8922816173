// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

namespace velko {

// The status line while a page loop runs: a bar of the pages done with the
// progress text over it. Only update() on a change; the upload's own paint
// shows it in the board's wait.
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent);
    void set(int percent, const QString& text);
    int percent() const { return percent_; }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int percent_ = 0;
    QString text_;
};

}  // namespace velko
