// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <map>

#include "app/app.h"
#include "app/view.h"
#include "ui/controls.h"
#include "ui/find_bar.h"
#include "ui/help_texts.h"
#include "ui/hex_canvas.h"
#include "ui/progress_strip.h"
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

// The main window and its controls, and the view of the program's state. What
// the controls do is dispatched to the operations through App; this class
// builds, lays out, routes, and shows what the core says changed.
class PlotView;

class MainWindow : public QWidget, public View, public WindowView {
    Q_OBJECT
public:
    // Builds the controls; Place gives them their places once the settings are read.
    explicit MainWindow(App& app);
    ~MainWindow() override;

    App& app() { return app_; }
    const App& app() const { return app_; }
    // The window's size and place, and the buttons', from the settings (held
    // to the screen), then the controls that follow the size.
    void Place();
    // Places the controls that follow the window's size.
    void Layout();

    QPushButton* Button(int control) const;
    QComboBox* port_list = nullptr;
    TerminalView* terminal = nullptr;
    HexCanvas* canvas = nullptr;
    QScrollBar* scroll = nullptr;
    QLineEdit* input = nullptr;
    QPushButton* send = nullptr;
    StatusLabel* status = nullptr;
    ProgressStrip* progress = nullptr;  // over the status line while a page loop runs
    FindBar* find_bar = nullptr;        // hidden until Ctrl+F
    PlotView* plot = nullptr;           // in TerminalView's place while the plot is open
    QMenu* menus[4] = {};
    QMenu* Menu(Popup menu) const { return menus[int(menu) - 1]; }
    QMenu* flash_menu = nullptr;  // the Flash button's popup
    QMenu* send_menu = nullptr;   // the Send button's popup: the sequences and "Send file..."

    // True when the loop was asked to end (close box, Alt+X, Alt+R).
    bool quit_requested = false;
    // The dialog last run ended with a confirmed choice.
    bool dialog_result = false;
    // The help window's language; it stays for the next opening.
    HelpLanguage help_language = HelpLanguage::english;
    QFont button_font, terminal_font, hex_font;

    void ShowPopup(Popup menu);
    // Delivers a key press to a control, bypassing the window's shortcuts.
    void PassKey(QWidget* target, int key);

    // View and WindowView.
    void terminal_changed() override;
    void state_changed() override;
    void hex_view_changed() override;
    void plot_changed() override;
    void port_list_changed() override;
    void reset_pulse(bool on) override;
    void status_line(const QString& text) override;
    void paint_now() override;
    void focus_input() override;
    void flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                        int64_t elapsed_ms) override;
    void flash_progress_over() override;
    void send_progress(int64_t done, int64_t total, int64_t elapsed_ms) override;
    void send_progress_over() override;
    // The Send button's popup as the sequences stand now.
    void FillSendMenu();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* MakeButton(int control, const QString& caption);
    void BuildMenus();
    void ShowProgress(int percent, const QString& text);
    App& app_;
    std::map<int, QPushButton*> buttons_;
    bool passing_key_ = false;
    int64_t shown_replaced_ = 0;  // App::terminal_replaced when the view last had the text
    // Minimised, or hidden after it was shown: the terminal view is not told
    // of new text (nothing to paint), and catches up when the window is back.
    bool OutOfSight() const;
    bool shown_once_ = false;
    bool terminal_behind_ = false;  // text came while out of sight
};

// Reset button colours while a reset pulse runs and at rest.
constexpr unsigned kResetButtonActiveRgb = 0xFF0000;
constexpr unsigned kResetButtonIdleRgb = 0xF0F0F0;

// The room a window or control may take: the available area of the screen at
// 'at', else of the primary screen.
QSize ScreenRoom(QPoint at);
constexpr QSize kNoScreenRoom(16384, 16384);  // no screen known: what no display exceeds
// Where the window opens: the saved position, pulled back onto the primary
// screen when it lies outside every screen.
QPoint OnScreenPosition(QPoint saved, QSize size);

}  // namespace velko
