#include "app/dispatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include "app/messages.h"
#include "flash/flash_procedure.h"
#include "flash/show_hex.h"
#include "log/log_file.h"
#include "serial/board_reset.h"
#include "serial/connection.h"
#include "serial/reconnect.h"
#include "serial/serial_ops.h"
#include "serial/write_queue.h"
#include "terminal/buffer_file.h"
#include "terminal/export.h"
#include "terminal/hex_views.h"
#include "terminal/history.h"
#include "terminal/receive.h"
#include "terminal/transmit.h"
#include "ui/baud_dialogs.h"
#include "ui/controls.h"
#include "ui/donation.h"
#include "ui/find_bar.h"
#include "ui/help_window.h"
#include "ui/input_dialog.h"
#include "ui/main_window.h"
#include "ui/title_bar.h"

namespace velko {

namespace {

bool Focused(QWidget* w) { return w && w->hasFocus(); }

void FocusInput(App& app) { app.w->input->setFocus(); }

void ShowInInput(App& app, const QString& text) {
    app.w->input->setText(text);
    app.w->input->deselect();
    app.w->input->end(false);
}

// Return in InputLine and the Send button.
void SendInput(App& app) {
    const QString text = app.w->input->text();
    SendLine(app, text);
    AddToHistory(app, text);
    app.s.history_index = -1;
    app.w->input->clear();
}

void EndLoop(App& app) {
    app.w->quit_requested = true;
    QCoreApplication::exit(0);
}

}  // namespace

void DispatchMenuEvent(App& app, int event) {
    MainWindow* w = app.w;
    if (!w) return;
    QWidget* const to_terminal = Focused(w->terminal) ? w->terminal : nullptr;
    QWidget* const to_text = to_terminal ? to_terminal : (Focused(w->input) ? w->input : nullptr);
    switch (event) {
        case kSelectAll:
        case kPopupSelectAll:
            if (Focused(w->canvas) && HexModeActive(app.s)) SelectAllLines(app);
            else if (Focused(w->terminal)) w->terminal->selectAll();
            else if (Focused(w->input)) w->input->selectAll();
            break;
        case kClearView: w->terminal->ClearView(); break;
        case kReturnKey:
            if (Focused(w->input)) SendInput(app);
            break;
        case kUpKey:
            if (Focused(w->input)) {
                if (auto text = HistoryOlder(app)) ShowInInput(app, *text);
            } else if (to_terminal) {
                w->PassKey(to_terminal, Qt::Key_Up);
            }
            break;
        case kDownKey:
            if (Focused(w->input)) {
                if (auto text = HistoryNewer(app)) ShowInInput(app, *text);
            } else if (to_terminal) {
                w->PassKey(to_terminal, Qt::Key_Down);
            }
            break;
        case kExport: ExportTerminalText(app); break;
        case kEscapeKey: LeaveHexModes(app); break;
        case kPageUpKey:
            if (!HexModeActive(app.s)) w->PassKey(to_terminal, Qt::Key_PageUp);
            else HexPageKey(app, event);
            break;
        case kPageDownKey:
            if (!HexModeActive(app.s)) w->PassKey(to_terminal, Qt::Key_PageDown);
            else HexPageKey(app, event);
            break;
        case kHomeKey:
            if (!HexModeActive(app.s)) w->PassKey(to_text, Qt::Key_Home);
            else HexPageKey(app, event);
            break;
        case kEndKey:
            if (!HexModeActive(app.s)) w->PassKey(to_text, Qt::Key_End);
            else HexPageKey(app, event);
            break;
        case kQuit: EndLoop(app); break;
        case kRestart:
            app.s.restart_requested = 1;
            EndLoop(app);
            break;
        case kCopy:
        case kPopupCopy: CopySelection(app); break;
        case kPopupClear: ClearBuffers(app); break;
        case kPopupCopyStatus: QGuiApplication::clipboard()->setText(w->status->text()); break;
        case kHelp: ShowHelpWindow(app); break;
        case kFindKey: OpenFindBar(app); break;
        default: break;
    }
}

void DispatchControlEvent(App& app, int control) {
    if (!app.w) return;
    switch (control) {
        case kSendButton:
            SendInput(app);
            FocusInput(app);
            break;
        case kPortList: PortListChosen(app); break;
        case kComButton: ToggleConnection(app); break;
        case kHexScrollBar: HexScrollBarMoved(app); break;
        case kHexAsciiButton: ToggleHexAscii(app); break;
        case kHexFileButton: ChooseHexFile(app); break;
        case kHexViewButton: ToggleHexView(app); break;
        case kClearButton:
            ClearBuffers(app);
            FocusInput(app);
            break;
        case kShowHexButton: ShowHexButton(app); break;
        case kFlashButton:
            FlashFirmware(app);
            UpdateTitle(app);
            FocusInput(app);
            break;
        case kBlBaudButton:
            if (const int64_t rate =
                    BootloaderBaudDialog(app, "Bootloader Baud Rate", app.s.blbaud);
                rate > 0) {
                app.s.blbaud = rate;
                SystemMessage(app, "BL baud: " + QString::number(rate));
                UpdateTitle(app);
            }
            FocusInput(app);
            break;
        case kTBaudButton:
            TerminalBaudDialog(app, app.s.termbaud);
            FocusInput(app);
            break;
        case kResetButton:
            ResetButtonPressed(app);
            FocusInput(app);
            break;
        case kLogButton: LogButtonPressed(app); break;
        case kDonateButton:
            ShowDonationWindow(app);
            FocusInput(app);
            break;
        case kEchoButton:
            app.s.echo = 1 - app.s.echo;
            app.w->Button(kEchoButton)->setText(EchoButtonCaption(app.s));
            SystemMessage(app, "Echo: " + QString::number(app.s.echo));
            FocusInput(app);
            break;
        default: break;
    }
}

void DispatchTimer(App& app, int timer) {
    switch (timer) {
        case 1:
            // The port layer's removal notice: the device hung up or its node is gone.
            if (app.s.open_port != 0 && SerialPortGone(app, app.s.open_port))
                app.s.device_removed = 1;
            if (app.s.device_removed == 1) CheckLostPort(app);
            // A port that takes nothing gives no notification: its time-out is seen here.
            ServiceQueuedSends(app);
            PollReceive(app);
            FlushLogIfDue(app);
            break;
        case 2: FlushRxBacklog(app); break;
        case 3:
            UpdateStatusLine(app);
            RefreshPortList(app);
            ReconnectIfBack(app);
            break;
        default: break;
    }
}

void LayoutChanged(App& app) {
    if (app.w && HexModeActive(app.s)) RedrawActiveView(app);
}

}  // namespace velko
