// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

#include "app/title.h"
#include "flash/upload_progress.h"
#include "log/log_file.h"
#include "serial/connection.h"
#include "terminal/hex_views.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/fitting_button.h"
#include "ui/hex_painter.h"
#include "ui/hex_surface.h"
#include "ui/input_frame.h"
#include "ui/plot_window.h"
#include "ui/steady_caret.h"
#include "ui/typing_handover.h"

namespace velko {

namespace {

constexpr int kInputMaxChars = 1048576;

struct KeyBinding {
    int key;
    Qt::KeyboardModifiers mods;
    int event;
};

// The window's shortcuts; they act whichever control has the focus.
const KeyBinding kKeys[] = {
    {Qt::Key_A, Qt::ControlModifier, kSelectAll},
    {Qt::Key_S, Qt::ControlModifier, kExport},
    {Qt::Key_L, Qt::ControlModifier, kClearView},
    {Qt::Key_C, Qt::ControlModifier, kCopy},
    {Qt::Key_Return, Qt::NoModifier, kReturnKey},
    {Qt::Key_Enter, Qt::NoModifier, kReturnKey},
    {Qt::Key_Up, Qt::NoModifier, kUpKey},
    {Qt::Key_Down, Qt::NoModifier, kDownKey},
    {Qt::Key_Escape, Qt::NoModifier, kEscapeKey},
    {Qt::Key_PageUp, Qt::NoModifier, kPageUpKey},
    {Qt::Key_PageDown, Qt::NoModifier, kPageDownKey},
    {Qt::Key_Home, Qt::NoModifier, kHomeKey},
    {Qt::Key_End, Qt::NoModifier, kEndKey},
    {Qt::Key_X, Qt::AltModifier, kQuit},
    {Qt::Key_R, Qt::AltModifier, kRestart},
    {Qt::Key_F1, Qt::NoModifier, kHelp},
    {Qt::Key_F, Qt::ControlModifier, kFindKey},
    {Qt::Key_P, Qt::ControlModifier, kPlotKey},
    {Qt::Key_E, Qt::ControlModifier, kPlotExportKey},
    {Qt::Key_Space, Qt::ControlModifier, kPlotPauseKey},
    {Qt::Key_Pause, Qt::NoModifier, kPlotPauseKey},
    {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, kReadFlash},
    {Qt::Key_1, Qt::ControlModifier, kMacroKey1},
    {Qt::Key_2, Qt::ControlModifier, kMacroKey1 + 1},
    {Qt::Key_3, Qt::ControlModifier, kMacroKey1 + 2},
    {Qt::Key_4, Qt::ControlModifier, kMacroKey1 + 3},
    {Qt::Key_5, Qt::ControlModifier, kMacroKey1 + 4},
    {Qt::Key_6, Qt::ControlModifier, kMacroKey1 + 5},
    {Qt::Key_7, Qt::ControlModifier, kMacroKey1 + 6},
    {Qt::Key_8, Qt::ControlModifier, kMacroKey1 + 7},
    {Qt::Key_9, Qt::ControlModifier, kMacroKey1 + 8},
};

int EventForKey(int key, Qt::KeyboardModifiers mods) {
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    for (const KeyBinding& b : kKeys) {
        if (b.key == key && b.mods == mods) return b.event;
    }
    return 0;
}

void SetColours(QWidget* w, const char* text, const char* back, QPalette::ColorRole text_role,
                QPalette::ColorRole back_role) {
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, text_role, QColor(text));
        pal.setColor(group, back_role, QColor(back));
    }
    w->setPalette(pal);
}

// Settings may hold any 64-bit number; the toolkit takes int pixels.
int Pixels(int64_t v) {
    return int(std::clamp<int64_t>(v, -1000000, 1000000));
}
int NonNegative(int64_t v) {
    return Pixels(std::max<int64_t>(0, v));
}

// A button from the settings file is held to the room on the screen: one
// larger than the screen cannot be seen whole and its drawing would need
// memory for every pixel. Its place is taken as written.
QRect Entry(const AppState& s, int control, QSize room) {
    const size_t i = size_t(control - kComButton);
    return QRect(Pixels(s.ButtonLayout.x[i]), Pixels(s.ButtonLayout.y[i]),
                 std::min(NonNegative(s.ButtonLayout.width[i]), room.width()),
                 std::min(NonNegative(s.ButtonLayout.height[i]), room.height()));
}

}  // namespace

QSize ScreenRoom(QPoint at) {
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : kNoScreenRoom;
}

QPoint OnScreenPosition(QPoint saved, QSize size) {
    const QRect placed(saved, size);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(placed)) return saved;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return saved;
    const QRect area = primary->availableGeometry();
    return QPoint(
        std::clamp(saved.x(), area.left(), std::max(area.left(), area.right() - size.width())),
        std::clamp(saved.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
}

MainWindow::MainWindow(App& app) : QWidget(nullptr), app_(app) {
    setWindowTitle(QStringLiteral("Velko - Arduino Nano Terminal"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    SetColours(this, "#000000", "#000000", QPalette::WindowText, QPalette::Window);

    button_font = QFont(QStringLiteral("Verdana"), 8, QFont::Bold);
    button_font.setStyleStrategy(QFont::PreferQuality);

    port_list = new QComboBox(this);
    port_list->setEditable(false);
    port_list->setFont(button_font);
    connect(port_list, &QComboBox::activated, this,
            [this] { DispatchControlEvent(*this, kPortList); });

    QPushButton* donate = MakeButton(kDonateButton, QStringLiteral("$ Donate $"));
    SetColours(donate, "#88FF00", "#003300", QPalette::ButtonText, QPalette::Button);

    QPushButton* com_button = MakeButton(kComButton, QStringLiteral("COM: Open"));
    com_button->setCheckable(true);
    com_button->setToolTip(QStringLiteral("Click4On"));
    const std::pair<int, const char*> pushes[] = {
        {kBlBaudButton, "BL-Baud"},   {kTBaudButton, "T-Baud"},     {kHexFileButton, "HEX File"},
        {kShowHexButton, "Show HEX"}, {kHexViewButton, "HEX View"}, {kFlashButton, "Flash"},
        {kResetButton, "Reset"},      {kLogButton, "Log is OFF"},   {kHexAsciiButton, "HEX/ASCII"},
        {kClearButton, "Clear"},      {kEchoButton, "ECHO ON"}};
    for (const auto& [control, caption] : pushes) MakeButton(control, QLatin1String(caption));

    terminal = new TerminalView(this);
    hex_font = QFont(QStringLiteral("Courier New"), 8, QFont::Bold);
    hex_font.setStyleStrategy(QFont::PreferQuality);
    terminal_font = QFont(QStringLiteral("Courier New"), 9);
    terminal->setFont(terminal_font);
    SetColours(terminal, "#FFEE00", "#000000", QPalette::Text, QPalette::Base);
    terminal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(terminal, &QWidget::customContextMenuRequested, this, [this] {
        terminal->setFocus();
        ShowPopup(Popup::terminal);
    });
    connect(terminal, &TerminalView::wantsText, this, [this] { terminal_changed(); });

    canvas = new HexCanvas(this);
    canvas->hide();
    scroll = new QScrollBar(Qt::Vertical, this);
    scroll->setRange(0, 100);
    scroll->setPageStep(10);
    scroll->hide();
    connect(scroll, &QScrollBar::actionTriggered, this, [this] {
        // The action's new position is applied after this signal; dispatch once it is.
        QMetaObject::invokeMethod(
            this, [this] { DispatchControlEvent(*this, kHexScrollBar); }, Qt::QueuedConnection);
    });

    find_bar = new FindBar(this);
    find_bar->hide();
    SetColours(find_bar->edit, "#FFEE00", "#000000", QPalette::Text, QPalette::Base);
    SetColours(find_bar->status, "#FFCC88", "#000000", QPalette::WindowText, QPalette::Window);
    connect(find_bar, &FindBar::findNext, this, [this] { FindInTerminal(*this, false); });
    connect(find_bar, &FindBar::findPrevious, this, [this] { FindInTerminal(*this, true); });
    connect(find_bar, &FindBar::closeRequested, this, [this] { CloseFindBar(*this); });

    input = new QLineEdit(this);
    input->setMaxLength(kInputMaxChars);
    new SteadyCaret(input);
    input->setFont(QFont(QStringLiteral("Courier New"), 10));
    SetColours(input, "#44FF00", "#000000", QPalette::Text, QPalette::Base);
    FrameInputLine(input);  // green on black shows nothing to type into without a frame
    HandTypingOver(terminal, input);
    send = new QPushButton(QStringLiteral("Send"), this);
    send->setFont(button_font);
    send->setFocusPolicy(Qt::StrongFocus);
    connect(send, &QPushButton::clicked, this,
            [this] { DispatchControlEvent(*this, kSendButton); });

    status = new StatusLabel(QStringLiteral("Ready"), this);
    status->setTextFormat(Qt::PlainText);
    status->setAutoFillBackground(true);
    SetColours(status, "#FFCC88", "#1A1A1A", QPalette::WindowText, QPalette::Window);
    status->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(status, &QWidget::customContextMenuRequested, this,
            [this] { ShowPopup(Popup::status); });
    connect(status, &StatusLabel::doubleClicked, this, [this] { ShowPopup(Popup::status); });
    progress = new ProgressStrip(this);
    progress->setFont(status->font());
    progress->hide();

    BuildMenus();
    connect(canvas, &HexCanvas::rightDown, this, [this] {
        const AppState& st = app_.s;
        if (st.hexascii_mode && !st.hexview_mode && !st.showhex_mode) {
            canvas->setFocus();
            ShowPopup(Popup::terminal);
        } else if (st.hexview_mode || st.showhex_mode) {
            canvas->setFocus();
            ShowPopup(Popup::hex);
        }
    });
    ConnectHexCanvas(*this);
    qApp->installEventFilter(this);
}

void MainWindow::Place() {
    const AppState& s = app_.s;
    // A saved size larger than the screen is held to it: such a window cannot
    // be seen whole, and it needs memory and drawing time for every pixel.
    const QPoint saved_pos(Pixels(s.win_x), Pixels(s.win_y));
    const QSize room = ScreenRoom(saved_pos);
    const QSize inner = QSize(NonNegative(s.win_w), NonNegative(s.win_h)).boundedTo(room);
    resize(inner);
    move(OnScreenPosition(saved_pos, inner));
    for (const auto& [control, button] : buttons_) {
        if (control != kDonateButton) button->setGeometry(Entry(s, control, room));
    }
    terminal->SetTextColours(s.textcolours);
    terminal->SetHoldView(s.holdview);
    terminal->SetWrap(s.wrap);
    Layout();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

QPushButton* MainWindow::MakeButton(int control, const QString& caption) {
    auto* b = new FittingButton(caption, this);
    b->setFont(button_font);
    b->setFocusPolicy(Qt::StrongFocus);
    buttons_[control] = b;
    connect(b, &QPushButton::clicked, this,
            [this, control] { DispatchControlEvent(*this, control); });
    return b;
}

QPushButton* MainWindow::Button(int control) const {
    auto it = buttons_.find(control);
    return it == buttons_.end() ? nullptr : it->second;
}

void MainWindow::BuildMenus() {
    auto item = [this](QMenu* m, int event, const char* text) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, event] { DispatchMenuEvent(*this, event); });
    };
    for (auto*& m : menus) m = new QMenu(this);
    item(Menu(Popup::terminal), kPopupCopy, "Kopieren\tStrg+C");
    item(Menu(Popup::terminal), kPopupSelectAll, "Alles markieren\tStrg+A");
    Menu(Popup::terminal)->addSeparator();
    item(Menu(Popup::terminal), kPopupClear, "Loeschen");
    item(Menu(Popup::hex), kPopupCopy, "Kopieren\tStrg+C");
    item(Menu(Popup::hex), kPopupSelectAll, "Alles markieren\tStrg+A");
    item(Menu(Popup::help), kPopupCopy, "Kopieren\tStrg+C");
    item(Menu(Popup::help), kPopupSelectAll, "Alles markieren\tStrg+A");
    item(Menu(Popup::status), kPopupCopyStatus, "Zeile kopieren");
    flash_menu = new QMenu(this);
    item(flash_menu, kReadFlash, "Read flash to HEX file...\tCtrl+Shift+R");
    QPushButton* flash = Button(kFlashButton);
    flash->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flash, &QWidget::customContextMenuRequested, this,
            [this, flash](QPoint at) { flash_menu->popup(flash->mapToGlobal(at)); });
    send_menu = new QMenu(this);
    send->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(send, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        FillSendMenu();
        send_menu->popup(send->mapToGlobal(at));
    });
}

void MainWindow::FillSendMenu() {
    send_menu->clear();
    const QStringList names = MacroNames(app_);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString text = names[i];
        text.replace(u'&', QStringLiteral("&&"));  // a name's own "&" is no shortcut mark
        if (i < kMacroKey9 - kMacroKey1 + 1) {
            text += QStringLiteral("\tCtrl+") + QString::number(i + 1);
        }
        QAction* a = send_menu->addAction(text);
        connect(a, &QAction::triggered, this, [this, i] { DispatchMacroChoice(*this, size_t(i)); });
    }
    if (!names.isEmpty()) send_menu->addSeparator();
    QAction* file = send_menu->addAction(QStringLiteral("Send file..."));
    connect(file, &QAction::triggered, this, [this] { DispatchMenuEvent(*this, kSendFile); });
}

void MainWindow::ShowPopup(Popup menu) {
    Menu(menu)->popup(QCursor::pos() - QPoint(1, 1));
}

void MainWindow::PassKey(QWidget* target, int key) {
    if (!target) return;
    passing_key_ = true;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    passing_key_ = false;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    e->ignore();  // the window stays until the shutdown has saved its geometry
    quit_requested = true;
    QCoreApplication::exit(0);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Layout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || passing_key_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const int event = EventForKey(key->key(), key->modifiers());
    if (event == 0 || !PlotTakesKey(app_.plot != nullptr, event)) return false;
    // Ctrl+digit without its sequence is left to the control, as it always was.
    if (event >= kMacroKey1 && event <= kMacroKey9 &&
        qsizetype(event - kMacroKey1) >= MacroNames(app_).size()) {
        return false;
    }
    if (find_bar->isAncestorOf(widget) && FindBarKeepsKey(event)) return false;
    DispatchMenuEvent(*this, event);
    return true;
}

void MainWindow::Layout() {
    const int w = width();
    const int h = height();
    const QRect com = Entry(app_.s, kComButton, ScreenRoom(geometry().center()));
    terminal->setGeometry(2, 46, NonNegative(w - 4), NonNegative(h - 98));
    PlaceFindBar(*this);
    canvas->setGeometry(2, 46, NonNegative(w - 22), NonNegative(h - 98));
    scroll->setGeometry(w - 20, 46, 18, NonNegative(h - 98));
    input->setGeometry(2, h - 50, NonNegative(w - 80), 22);
    send->setGeometry(w - 74, h - 50, 70, 22);
    status->setGeometry(2, h - 24, NonNegative(w - 4), 20);
    progress->setGeometry(status->geometry());
    port_list->setGeometry(w - 104, com.y(), 100, com.height());
    Button(kDonateButton)->setGeometry(w - 104, com.y() + com.height() + 3, 100, com.height());
    PlacePlot(*this);
    HexCanvasResized(app_, canvas->height() / kHexRowHeight);
}

bool MainWindow::OutOfSight() const {
    return isMinimized() || (shown_once_ && isHidden());
}

void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && terminal_behind_ && !OutOfSight()) {
        terminal_changed();
    }
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    shown_once_ = true;
    if (terminal_behind_ && !OutOfSight()) terminal_changed();
}

void MainWindow::terminal_changed() {
    terminal_behind_ = OutOfSight();
    if (terminal_behind_) return;
    if (app_.terminal_replaced != shown_replaced_) {  // nothing the view holds stays
        shown_replaced_ = app_.terminal_replaced;
        terminal->ClearView();
    }
    // Without the extras the view gets no runs, so it paints as it always did.
    const std::span<const TextRun> kinds =
        app_.s.textcolours || app_.s.ansi ? app_.terminal_runs.runs() : std::span<const TextRun>();
    terminal->ShowText(app_.s.TerminalText, app_.terminal_appended - app_.s.TerminalText.size(),
                       kinds);
}

void MainWindow::state_changed() {
    const AppState& s = app_.s;
    setWindowTitle(TitleText(s));
    QPushButton* com = Button(kComButton);
    com->setText(ComButtonCaption(app_));
    if (app_.connecting) {
        com->repaint();  // no events run while the port opens
    } else {
        const bool open = s.open_port != 0;
        com->setChecked(open);
        com->setToolTip(open ? QStringLiteral("Click4Off") : QStringLiteral("Click4On"));
    }
    Button(kLogButton)->setText(LogButtonCaption(s));
    Button(kEchoButton)->setText(EchoButtonCaption(s));
    Button(kHexAsciiButton)->setText(HexAsciiButtonCaption(s));
}

void MainWindow::hex_view_changed() {
    ShowHexViews(*this);
}

void MainWindow::plot_changed() {
    ShowPlot(*this);
}

void MainWindow::port_list_changed() {
    // Refilling an open drop-down would collapse it under the user's pointer;
    // the next refresh brings it up to date.
    if (port_list->view() && port_list->view()->isVisible()) return;
    const QStringList& entries = app_.port_list.entries;
    const QStringList& tips = app_.port_list.tips;
    const int selected = app_.port_list.selected;
    QStringList shown;
    QStringList shown_tips;
    for (int i = 0; i < port_list->count(); ++i) {
        shown << port_list->itemText(i);
        shown_tips << port_list->itemData(i, Qt::ToolTipRole).toString();
    }
    if (shown == entries && shown_tips == tips && port_list->currentIndex() == selected &&
        port_list->toolTip() == tips.value(selected)) {
        return;
    }
    const QSignalBlocker block(port_list);
    if (shown != entries) {
        port_list->clear();
        port_list->addItems(entries);
        // The field stays 100 pixels wide; the open list shows whole descriptions.
        port_list->view()->setMinimumWidth(port_list->view()->sizeHintForColumn(0) + 24);
    }
    for (int i = 0; i < port_list->count(); ++i) {
        port_list->setItemData(i, tips.value(i), Qt::ToolTipRole);
    }
    port_list->setCurrentIndex(selected);
    // The closed field names the adapter too: it is what the pointer rests on.
    port_list->setToolTip(tips.value(selected));
}

void MainWindow::reset_pulse(bool on) {
    QPushButton* button = Button(kResetButton);
    const QColor colour = QColor::fromRgb(on ? kResetButtonActiveRgb : kResetButtonIdleRgb);
    QPalette pal = button->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Button, colour);
    }
    button->setPalette(pal);
    // No events run during the pulse sequence, so paint now or never.
    button->repaint();
}

void MainWindow::status_line(const QString& text) {
    status->setText(text);
}

void MainWindow::paint_now() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::focus_input() {
    input->setFocus();
}

void MainWindow::ShowProgress(int percent, const QString& text) {
    progress->set(percent, text);
    if (progress->isHidden()) {
        progress->raise();
        progress->show();
    }
}

void MainWindow::flash_progress(int64_t done, int64_t total, int64_t page_bytes,
                                int64_t elapsed_ms) {
    const UploadProgress p = MeasureProgress(done, total, page_bytes, elapsed_ms);
    ShowProgress(p.percent, ProgressText(p));
}

void MainWindow::flash_progress_over() {
    progress->hide();
}

void MainWindow::send_progress(int64_t done, int64_t total, int64_t elapsed_ms) {
    const UploadProgress p = MeasureProgress(done, total, 1, elapsed_ms);
    ShowProgress(p.percent, ProgressText(p, QStringLiteral("bytes")));
}

void MainWindow::send_progress_over() {
    progress->hide();
}

}  // namespace velko
