// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace velko {

class LogWriter;

constexpr int kButtonCount = 13;  // controls 10 to 22

// The most received text RxText holds, in characters (8 MiB); the buffer file
// keeps as much, and the plot starts from at most as many bytes.
constexpr qsizetype kRxTextCap = 8388608;

// x, y, width and height of buttons 10 to 22, indexed by control number - 10.
struct ButtonLayoutTable {
    std::array<int64_t, kButtonCount> x{}, y{}, width{}, height{};
};

// Which directions the log writes; the number is what the mode dialog shows and takes.
enum class LogMode : int64_t { all = 0, rx_only = 1, tx_only = 2 };

// The one program-wide state. Field names follow the settings keys.
struct AppState {
    // Settings.
    int64_t com = 1;
    int64_t blbaud = 115200;
    int64_t termbaud = 115200;
    int64_t termbaud_default = 115200;
    bool echo = true;
    bool sysmsg = true;
    QString logfile;
    QString hexfile;
    int64_t pagesize = 128;
    QString newline_rx = QStringLiteral("\r\n");
    QString newline_tx = QStringLiteral("\r");
    int64_t win_x = 100, win_y = 100;
    int64_t win_w = 900, win_h = 620;
    ButtonLayoutTable ButtonLayout;
    // "portN = /path" lines the user wrote: COM N opens that device instead of the fixed map.
    std::map<int64_t, QString> port_paths;
    // The portN lines Velko wrote (stableports): COM N is the USB adapter this
    // /dev/serial link names. Never a number of port_paths.
    std::map<int64_t, QString> remembered_ports;
    // Extras; each off or at 0 leaves the program as it always behaved.
    bool reconnect = false;    // reopen a lost port when its device comes back
    bool timestamps = false;   // arrival time in front of each received line
    bool verify = false;       // read the flash back after an upload
    int64_t blfallback = 0;    // a second bootloader rate to try when sync fails
    bool textcolours = false;  // echo, received and system text in colours of their own
    bool holdview = false;     // scrolled back, the terminal view holds its lines and selection
    bool sysnewline = false;   // a system message starts a line of its own
    bool ansi = false;         // the board's colour codes colour the terminal view
    bool wrap = false;         // the terminal view wraps long lines at its width
    bool stableports = false;  // a COM number stays with the USB adapter first opened on it
    int64_t plot_points = 0;   // samples in view when the plot opens; 0 = the default
    double plot_min = 0;       // the plot's fixed Y range; both 0 = automatic
    double plot_max = 0;
    bool txescapes = false;     // "[hh]" in a sent line goes out as that one byte
    int64_t sendpace = 0;       // bytes per second of a file sent; 0 = the line's own rate
    int64_t sendlinedelay = 0;  // ms after each line of a file, sent line by line; 0 = whole

    // Connection and counters.
    int64_t open_port = 0;
    bool device_removed = false;
    int64_t rx_count = 0;
    int64_t tx_count = 0;
    bool extended_mode = false;  // the last signature read found the TPX Bootloader

    // Texts of the terminal.
    QString TerminalText;
    QString RxText;
    QString RxBacklog;
    int64_t rx_backlog_bytes = 0;
    QString TrafficText;
    QStringList CommandHistory;
    int64_t history_index = -1;

    // Hex views.
    bool hexview_mode = false;
    bool showhex_mode = false;
    bool hexascii_mode = false;
    int64_t hexview_top = 0, hexview_lines = 0;
    int64_t showhex_top = 0, showhex_lines = 0;
    int64_t traffic_top = 0, traffic_lines = 0;
    int64_t sel_start = -1, sel_end = -1;
    bool sel_dragging = false;
    QString FlashViewText;
    int64_t FlashViewBase = 0;
    int64_t showhex_bytes = 0;

    // The plot takes TerminalView's place (an extra, Ctrl+P).
    bool plot_mode = false;

    // Logging.
    bool log_active = false;
    LogMode log_mode = LogMode::all;
    std::shared_ptr<LogWriter> log_handle;

    // Other.
    // A desktop Velko's folder when it is not the first (velko-2, ...): the title ends with it.
    QString desktop_folder;
    bool restart_requested = false;
};

}  // namespace velko
