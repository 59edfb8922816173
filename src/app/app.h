// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/line_stamps.h"
#include "app/receive_wake.h"
#include "app/received_since_open.h"
#include "app/text_runs.h"
#include "app/timers.h"
#include "app/unread_files.h"
#include "app/view.h"
#include "platform/platform.h"

namespace velko {

class AnsiFilter;
class PlotModel;
class WriteQueue;
struct MacroSet;
struct FileSend;

// What every operation works on: the state, the outside world and whoever
// shows the program.
struct App {
    AppState s;
    Platform p;
    // Set before any operation runs (the main window, a printing view, a
    // test's recording view); every operation may tell them what changed.
    View* view = nullptr;
    WindowView* window = &NoWindow();
    // Who shows this run: a window is both; a command line has only the View.
    void show_with(View& v) {
        view = &v;
        window = &NoWindow();
    }
    void show_with(View& v, WindowView& w) {
        view = &v;
        window = &w;
    }
    Timers timers;
    // Runs the receive step as input arrives, between the poll timer's ticks.
    ReceiveWake wake;
    int64_t serial_n = 0;  // COM number the port seam holds open, 0 = none
    QString serial_path;   // the device it was opened by, watched for its going
    // The name a command line gave the port of COM com when it was no COM
    // number (a path such as /dev/ttyUSB0, or a device name): the messages
    // call the port so. Empty in the window, where ports are COM numbers.
    QString port_label;
    int serial_errno = 0;     // errno of the last failed port operation
    bool connecting = false;  // a port is being opened at the user's request
    // Sent lines still going out to the open port; made by the first send.
    std::shared_ptr<WriteQueue> tx_queue;
    // The command sequences of velko_macros.tpx and the one running; made at start-up.
    std::shared_ptr<MacroSet> macros;
    // A file going out to the port; none while no file is sent.
    std::shared_ptr<FileSend> file_send;
    // What the status line shows of a running command sequence ("Macro init: 3/5").
    QString status_note;
    // Characters ever appended to TerminalText: its first character is number
    // terminal_appended - its length, so the view can apply just the difference.
    int64_t terminal_appended = 0;
    // How often TerminalText was replaced or emptied as a whole: a view that
    // holds back what it shows lets go of it then.
    int64_t terminal_replaced = 0;
    // Which stretches of TerminalText are echo or system text, in the same
    // numbering; cut with its front.
    TextRuns terminal_runs;
    // Where the port probe looks for dev/ and sys/; tests point it at an empty tree.
    QString device_root = QStringLiteral("/");
    // Line state of the arrival stamps in TerminalText (the timestamps key).
    LineStamps rx_stamps;
    // Where the received stream stands in its control sequences and colours
    // (the ansi key); made by the first chunk that needs it.
    std::shared_ptr<AnsiFilter> rx_ansi;
    // A port closed because its device vanished, watched for its return (the
    // reconnect key); com 0 = nothing to watch.
    struct LostPort {
        int64_t com = 0;
        int64_t at_ms = 0;
    } lost_port;
    // What the port list offers: one entry per COM port present with its tool
    // tip, the selected one, and the COM number it stands for (0 before the
    // list was first made).
    struct PortList {
        QStringList entries;
        QStringList tips;
        int selected = 0;
        int64_t com = 0;
    } port_list;
    // Whole rows of text the hex canvas shows, as the window last laid it out.
    int64_t hex_rows = 0;
    // The scroll bar of the shown hex view: its lines, the rows in sight and
    // the line at the top.
    struct HexScroll {
        int64_t lines = 0;
        int64_t rows = 0;
        int64_t top = 0;
    } hex_scroll;
    // Own files that were there at start-up but could not be read.
    UnreadFiles unread_files;
    // Told once at start: the working folder's lock could not be taken, so a
    // second Velko could share its files (see FolderUnguardedMessage).
    QString folder_warning;
    // The buffer file's appends keep failing; reported when they began to.
    bool buffer_append_failing = false;
    // What the open plot holds; made when it opens and dropped when it closes,
    // so a closed plot costs no parsing and none of its memory.
    std::shared_ptr<PlotModel> plot;
    // A step between the ticks feeds the plot at once but leaves its redraw
    // to the next poll tick, which draws it as it did when it read the port
    // itself: the plot costs no more paints as the terminal view gets more.
    bool plot_redraw_on_tick = false;  // a wake's step runs
    bool plot_behind = false;          // fed since its last redraw
    // What the plot starts from when it opens: the bytes received since the
    // port was last opened or the plot cleared.
    ReceivedSinceOpen rx_since_open;
};

}  // namespace velko
