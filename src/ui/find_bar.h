// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace velko {

class MainWindow;

// Ctrl+F: numbered after the window's own shortcut events.
constexpr int kFindKey = 119;
constexpr int kFindBarHeight = 24;  // one line edit's height plus a small gap

// The find bar under TerminalView: a caption, a line edit, previous and next
// buttons, a status label and a close button. Its keys do what the buttons do:
// Return (next), Shift+Return and Up (previous), Down (next) and Escape (close).
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);
    QLabel* caption = nullptr;
    QLineEdit* edit = nullptr;
    QToolButton* previous = nullptr;
    QToolButton* next = nullptr;
    QLabel* status = nullptr;
    QToolButton* close = nullptr;

signals:
    void findNext();
    void findPrevious();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Whether a window shortcut (its menu event) stays with the find bar while the
// bar has the focus: the keys it acts on and the usual editing keys.
bool FindBarKeepsKey(int event);

void OpenFindBar(MainWindow& w);
// Hides the bar, gives TerminalView its full height back and InputLine the focus.
void CloseFindBar(MainWindow& w);
// Selects the next (or previous) match in TerminalView and scrolls it into view.
void FindInTerminal(MainWindow& w, bool backward);
// While the bar is open: TerminalView gets shorter by the bar, which sits under it.
void PlaceFindBar(MainWindow& w);

}  // namespace velko
