// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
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

// The one program-wide state. Field names follow the settings keys.
struct AppState {
    // Settings.
    int64_t com = 1;
    int64_t blbaud = 115200;
    int64_t termbaud = 115200;
    int64_t termbaud_default = 115200;
    int64_t echo = 1;
    int64_t sysmsg = 1;
    QString logfile;
    QString hexfile;
    int64_t pagesize = 128;
    QString newline_rx = QStringLiteral("\r\n");
    QString newline_tx = QStringLiteral("\r");
    int64_t win_x = 100, win_y = 100;
    int64_t win_w = 900, win_h = 620;
    ButtonLayoutTable ButtonLayout;
    // "portN = /path" lines: COM N opens that device instead of the fixed map.
    std::map<int64_t, QString> port_paths;
    // Extras; each at 0 leaves the program as it always behaved.
    int64_t reconnect = 0;    // reopen a lost port when its device comes back
    int64_t timestamps = 0;   // arrival time in front of each received line
    int64_t verify = 0;       // read the flash back after an upload
    int64_t blfallback = 0;   // a second bootloader rate to try when sync fails
    int64_t textcolours = 0;  // echo, received and system text in colours of their own
    int64_t holdview = 0;     // scrolled back, the terminal view holds its lines and selection
    int64_t sysnewline = 0;   // a system message starts a line of its own
    int64_t plot_points = 0;  // samples in view when the plot opens; 0 = the default
    double plot_min = 0;      // the plot's fixed Y range; both 0 = automatic
    double plot_max = 0;

    // Connection and counters.
    int64_t open_port = 0;
    int64_t device_removed = 0;
    int64_t rx_count = 0;
    int64_t tx_count = 0;
    int64_t extended_mode = 0;

    // Texts of the terminal.
    QString TerminalText;
    QString RxText;
    QString RxBacklog;
    int64_t rx_backlog_bytes = 0;
    QString TrafficText;
    QStringList CommandHistory;
    int64_t history_index = -1;

    // Hex views.
    int64_t hexview_mode = 0;
    int64_t showhex_mode = 0;
    int64_t hexascii_mode = 0;
    int64_t hexview_top = 0, hexview_lines = 0;
    int64_t showhex_top = 0, showhex_lines = 0;
    int64_t traffic_top = 0, traffic_lines = 0;
    int64_t sel_start = -1, sel_end = -1;
    int64_t sel_dragging = 0;
    QString FlashViewText;
    int64_t FlashViewBase = 0;
    int64_t showhex_bytes = 0;

    // The plot takes TerminalView's place (an extra, Ctrl+P).
    int64_t plot_mode = 0;

    // Logging.
    int64_t log_active = 0;
    int64_t log_mode = 0;
    std::shared_ptr<LogWriter> log_handle;

    // Other.
    // A desktop Velko's folder when it is not the first (velko-2, ...): the title ends with it.
    QString desktop_folder;
    int64_t restart_requested = 0;
    int64_t dialog_result = 0;
    int64_t help_language = 0;
    QFont button_font, terminal_font, hex_font;
};

}  // namespace velko
