// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dispatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include "app/title.h"
#include "flash/flash_procedure.h"
#include "flash/flash_read.h"
#include "flash/show_hex.h"
#include "serial/board_reset.h"
#include "serial/connection.h"
#include "session/button_work.h"
#include "session/startup.h"
#include "terminal/export.h"
#include "terminal/file_send.h"
#include "terminal/hex_dump.h"
#include "terminal/hex_views.h"
#include "terminal/history.h"
#include "terminal/macros.h"
#include "terminal/send_queue.h"
#include "terminal/transmit.h"
#include "ui/baud_dialogs.h"
#include "ui/controls.h"
#include "ui/donation.h"
#include "ui/find_bar.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"

namespace velko {

namespace {

bool Focused(QWidget* w) {
    return w && w->hasFocus();
}

void ShowInInput(MainWindow& w, const QString& text) {
    w.input->setText(text);
    w.input->deselect();
    w.input->end(false);
}

// Return in InputLine and the Send button.
void SendInput(MainWindow& w) {
    SendTypedLine(w.app(), w.input->text());
    w.input->clear();
}

void EndLoop(MainWindow& w) {
    w.quit_requested = true;
    QCoreApplication::exit(0);
}

// Ctrl+C and popup item 200: the selected hex-view lines as a hex dump, or the
// selected text of TerminalView or InputLine, whichever has the focus.
void CopySelection(MainWindow& w) {
    if (w.canvas->hasFocus() && HexModeActive(w.app().s)) {
        // Text on a Linux clipboard has LF line ends; CR LF pastes as ^M.
        const QString text =
            SelectedHexDump(w.app().s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    } else if (w.terminal->hasFocus()) {
        w.terminal->copy();
    } else if (w.input->hasFocus()) {
        w.input->copy();
    }
}

void HexKeyOrPass(MainWindow& w, HexKey key, QWidget* target, int qt_key) {
    if (!HexModeActive(w.app().s))
        w.PassKey(target, qt_key);
    else
        HexPageKey(w.app(), key);
}

}  // namespace

void DispatchMenuEvent(MainWindow& w, int event) {
    App& app = w.app();
    // What goes out on its own (a sequence, a file) is what Escape ends first.
    if (event == kEscapeKey && StopSending(app)) return;
    if (event >= kMacroKey1 && event <= kMacroKey9) {
        RunMacro(app, size_t(event - kMacroKey1));
        return;
    }
    if (DispatchPlotEvent(w, event)) return;
    QWidget* const to_terminal = Focused(w.terminal) ? w.terminal : nullptr;
    QWidget* const to_text = to_terminal ? to_terminal : (Focused(w.input) ? w.input : nullptr);
    switch (event) {
        case kSelectAll:
        case kPopupSelectAll:
            if (Focused(w.canvas) && HexModeActive(app.s))
                SelectAllLines(app);
            else if (Focused(w.terminal))
                w.terminal->selectAll();
            else if (Focused(w.input))
                w.input->selectAll();
            break;
        case kClearView:
            w.terminal->ClearView();
            break;
        case kReturnKey:
            if (Focused(w.input)) SendInput(w);
            break;
        case kUpKey:
            if (Focused(w.input)) {
                if (auto text = HistoryOlder(app.s.CommandHistory, app.s.history_index, app.p.tone))
                    ShowInInput(w, *text);
            } else if (to_terminal) {
                w.PassKey(to_terminal, Qt::Key_Up);
            }
            break;
        case kDownKey:
            if (Focused(w.input)) {
                if (auto text = HistoryNewer(app.s.CommandHistory, app.s.history_index, app.p.tone))
                    ShowInInput(w, *text);
            } else if (to_terminal) {
                w.PassKey(to_terminal, Qt::Key_Down);
            }
            break;
        case kExport:
            // The view's text is taken once the name is chosen: reception went on meanwhile.
            if (const QString path = AskTerminalExportPath(app); !path.isEmpty())
                SaveTerminalExport(app, path, w.terminal->toPlainText());
            break;
        case kEscapeKey:
            LeaveHexModes(app);
            break;
        case kPageUpKey:
            HexKeyOrPass(w, HexKey::page_up, to_terminal, Qt::Key_PageUp);
            break;
        case kPageDownKey:
            HexKeyOrPass(w, HexKey::page_down, to_terminal, Qt::Key_PageDown);
            break;
        case kHomeKey:
            HexKeyOrPass(w, HexKey::home, to_text, Qt::Key_Home);
            break;
        case kEndKey:
            HexKeyOrPass(w, HexKey::end, to_text, Qt::Key_End);
            break;
        case kQuit:
            EndLoop(w);
            break;
        case kRestart:
            RequestRestart(app.s);
            EndLoop(w);
            break;
        case kCopy:
        case kPopupCopy:
            CopySelection(w);
            break;
        case kPopupClear:
            ClearBuffers(app);
            break;
        case kPopupCopyStatus:
            QGuiApplication::clipboard()->setText(w.status->text());
            break;
        case kHelp:
            ShowHelpWindow(w);
            break;
        case kFindKey:
            OpenFindBar(w);
            break;
        case kReadFlash:
            ReadFlashToFile(app);
            UpdateTitle(app);
            w.focus_input();
            break;
        case kSendFile:
            SendFileAsked(app);
            w.focus_input();
            break;
        default:
            break;
    }
}

void DispatchControlEvent(MainWindow& w, int control) {
    PlotBeforeControl(w, control);
    App& app = w.app();
    switch (control) {
        case kSendButton:
            SendInput(w);
            w.focus_input();
            break;
        case kPortList:
            PortListChosen(app, w.port_list->currentText());
            break;
        case kComButton:
            ToggleConnection(app);
            break;
        case kHexScrollBar:
            HexScrollBarMoved(app, w.scroll->value());
            break;
        case kHexAsciiButton:
            ToggleHexAscii(app);
            break;
        case kHexFileButton:
            ChooseHexFile(app);
            break;
        case kHexViewButton:
            ToggleHexView(app);
            break;
        case kClearButton:
            ClearBuffers(app);
            w.focus_input();
            break;
        case kShowHexButton:
            ShowHexButton(app);
            break;
        case kFlashButton:
            FlashFirmware(app);
            UpdateTitle(app);
            w.focus_input();
            break;
        case kBlBaudButton:
            ChooseBootloaderBaud(app);
            w.focus_input();
            break;
        case kTBaudButton:
            TerminalBaudDialog(w, app.s.termbaud);
            w.focus_input();
            break;
        case kResetButton:
            ResetButtonPressed(app);
            w.focus_input();
            break;
        case kLogButton:
            LogButtonPressed(app);
            w.focus_input();
            break;
        case kDonateButton:
            ShowDonationWindow(w);
            w.focus_input();
            break;
        case kEchoButton:
            ToggleEcho(app);
            w.focus_input();
            break;
        default:
            break;
    }
}

void DispatchMacroChoice(MainWindow& w, size_t index) {
    RunMacro(w.app(), index);
    w.focus_input();
}

}  // namespace velko
