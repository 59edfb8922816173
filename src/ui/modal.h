// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>

#include "app/app.h"

namespace velko {

class MainWindow;

// Window numbers of the dialog-like windows.
constexpr int kDialogWindow = 1;  // the baud dialogs and the log-mode dialog, one at a time
constexpr int kDonationWindow = 2;
constexpr int kHelpWindow = 3;

// Escape in the dialog-like windows; the main window's loop never sees these.
constexpr int kHelpEscape = 115;
constexpr int kTerminalBaudEscape = 116;
constexpr int kBootloaderBaudEscape = 117;

// Where a dialog of inner size 'dialog' opens: centred on the main window's
// inner area (main_pos is its outer position), then kept on a screen of size
// 'screen', 'margin' pixels clear of its right and bottom edges. It never
// lands at a negative position, so its title bar stays reachable.
QPoint PlaceDialogOn(QPoint main_pos, QSize main_inner, QSize screen, QSize dialog, int margin = 0);
// The same for the real main window and the primary screen.
QPoint PlaceDialog(const MainWindow& main, int w, int h, int margin = 0);

// The main window owns 'window' (it stays in front and is minimised with it)
// and takes no input until EndModal.
void BeginModal(MainWindow& main, QWidget* window);
// Gives the main window its input back and makes it the active window.
void EndModal(MainWindow& main);

// A fixed-size dialog-like window: title bar with close box, not resizable,
// one background colour, placed by PlaceDialog. Return and Enter never click
// a button by themselves (the rate fields act on Return); Escape raises the
// window's own event, or nothing when it has none.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    ModalWindow(MainWindow& main, const QString& title, QSize inner, const char* background,
                int escape_event, int margin = 0);
    // BeginModal, the window's own loop until it ends, EndModal. The main
    // window's timers keep running meanwhile, so reception goes on.
    int Run();

signals:
    void menuEvent(int event);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    MainWindow& main_;
    App& app_;

private:
    int escape_event_;
};

// Text and background colours for a control, in every palette group.
void SetWidgetColours(QWidget* w, const char* text, const char* back);
// The toolkit's own colours for a control, not those of the window it is in.
void SetToolkitColours(QWidget* w);

}  // namespace velko
