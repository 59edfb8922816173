#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <map>

#include "app/app.h"
#include "ui/find_bar.h"
#include "ui/hex_canvas.h"
#include "ui/terminal_view.h"

namespace velko {

// A one-line label that reports double clicks.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

// The main window and its controls. What the controls do is dispatched to the
// operations through App; this class only builds, lays out and routes.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(App& app);
    ~MainWindow() override;

    QPushButton* Button(int control) const;
    QComboBox* port_list = nullptr;
    TerminalView* terminal = nullptr;
    HexCanvas* canvas = nullptr;
    QScrollBar* scroll = nullptr;
    QLineEdit* input = nullptr;
    QPushButton* send = nullptr;
    StatusLabel* status = nullptr;
    FindBar* find_bar = nullptr;  // hidden until Ctrl+F
    QMenu* menus[4] = {};
    QTimer timers[3];

    // True when the loop was asked to end (close box, Alt+X, Alt+R).
    bool quit_requested = false;

    void ShowPopup(int menu);
    // Delivers a key press to a control, bypassing the window's shortcuts.
    void PassKey(QWidget* target, int key);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* MakeButton(int control, const QString& caption, const QRect& geometry);
    void BuildMenus();
    App& app_;
    std::map<int, QPushButton*> buttons_;
    bool passing_key_ = false;
};

// Builds the window from AppState, stores it in app.w and fills the port list.
void BuildMainWindow(App& app);
// Places the controls that follow the window's size.
void LayoutMainWindow(App& app);
// The room a window or control may take: the available area of the screen at
// 'at', else of the primary screen.
QSize ScreenRoom(QPoint at);
constexpr QSize kNoScreenRoom(16384, 16384);  // no screen known: what no display exceeds
// Where the window opens: the saved position, pulled back onto the primary
// screen when it lies outside every screen.
QPoint OnScreenPosition(QPoint saved, QSize size);

}  // namespace velko
