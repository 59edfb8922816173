// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <variant>

#include "app/app.h"
#include "app/app_state.h"
#include "app/own_files.h"
#include "platform/atomic_file.h"

namespace velko {

// Rates outside these are typing errors: no adapter the program drives offers
// them (the top is what fast USB adapters reach). The settings, the baud
// dialogs and the command line hold rates to them.
constexpr int64_t kMinBaud = 300;
constexpr int64_t kMaxBaud = 4'000'000;

// A rate field's text as a rate: ParseNumber, and 0 outside kMinBaud..kMaxBaud.
int64_t TypedRate(QStringView text);

// A settings file is a few hundred bytes; anything past this is not ours.
constexpr int64_t kSettingsReadLimit = int64_t{16} << 20;

// How a key's value is read; a value out of range leaves the field as it was
// unless the kind says what it becomes.
enum class SettingKind {
    com,          // 1 and above
    rate,         // 300 to 4,000,000
    rate_or_off,  // 300 to 4,000,000, anything else 0
    flag,         // any number but 0 is on; written 1 or 0
    page_size,    // 64 to 512
    width,        // at least 240 (less is 240)
    height,       // at least 160 (less is 160)
    number,       // any number
    samples,      // 20 to 1,000,000: what the plot can show across
    real,         // a decimal number with fraction and exponent
    byte_rate,    // bytes per second, 1 to 4,000,000, anything else 0
    delay,        // milliseconds, 0 to 3,600,000, anything else 0
    text,         // as written
    active_log,   // as written; stored only while the log is on
    newline,      // CR, LF, CRLF, anything else none
};

// Where the file keeps a key: the classic keys, the window's place, the extras
// (written only when set, after the buttons).
enum class SettingGroup { main, window, extra };

// The AppState field a key is read into: a number, a flag, a text or a real.
using SettingField =
    std::variant<int64_t AppState::*, bool AppState::*, QString AppState::*, double AppState::*>;

// One "key = value" line of the settings file.
struct SettingKey {
    const char* key;
    SettingKind kind;
    SettingGroup group;
    SettingField field;
    const char* line;                      // the line as written; %1 is the value
    int64_t AppState::*written = nullptr;  // the field written, when not the one read
    const char* line_off = nullptr;        // active_log: the line while no log is on
};

// Every key with one value, in the order the file holds them. A new setting
// is a field of AppState and a line here; butNN and portN are families of
// their own.
inline constexpr SettingKey kSettingKeys[] = {
    {"com", SettingKind::com, SettingGroup::main, &AppState::com,
     "com      = %1  ; COM port number"},
    {"blbaud", SettingKind::rate, SettingGroup::main, &AppState::blbaud,
     "blbaud   = %1  ; bootloader baud rate"},
    // The rate saved is the default the T-Baud dialog set, not one switched to live.
    {"termbaud", SettingKind::rate, SettingGroup::main, &AppState::termbaud,
     "termbaud = %1  ; terminal baud rate", &AppState::termbaud_default},
    {"echo", SettingKind::flag, SettingGroup::main, &AppState::echo,
     "echo     = %1  ; local echo of sent text in log, 1=on 0=off"},
    {"sysmsg", SettingKind::flag, SettingGroup::main, &AppState::sysmsg,
     "sysmsg   = %1  ; show [SYS] status messages in log, 1=on 0=off"},
    {"logfile", SettingKind::active_log, SettingGroup::main, &AppState::logfile,
     "logfile  = %1  ; active log file, resumed automatically on next start", nullptr,
     "logfile  =   ; no active log file"},
    {"hexfile", SettingKind::text, SettingGroup::main, &AppState::hexfile,
     "hexfile  = %1  ; last HEX file"},
    {"pagesize", SettingKind::page_size, SettingGroup::main, &AppState::pagesize,
     "pagesize = %1  ; flash page size bytes (64/128/256/512)"},
    {"newline_rx", SettingKind::newline, SettingGroup::main, &AppState::newline_rx,
     "newline_rx = %1  ; CR LF CRLF or empty"},
    {"newline_tx", SettingKind::newline, SettingGroup::main, &AppState::newline_tx,
     "newline_tx = %1  ; CR LF CRLF or empty"},
    {"win_x", SettingKind::number, SettingGroup::window, &AppState::win_x, "win_x = %1"},
    {"win_y", SettingKind::number, SettingGroup::window, &AppState::win_y, "win_y = %1"},
    {"win_w", SettingKind::width, SettingGroup::window, &AppState::win_w, "win_w = %1"},
    {"win_h", SettingKind::height, SettingGroup::window, &AppState::win_h, "win_h = %1"},
    {"reconnect", SettingKind::flag, SettingGroup::extra, &AppState::reconnect,
     "reconnect  = %1  ; reopen a lost port when it comes back within 60 s, 1=on 0=off"},
    {"timestamps", SettingKind::flag, SettingGroup::extra, &AppState::timestamps,
     "timestamps = %1  ; arrival time before each received line, 1=on 0=off"},
    {"verify", SettingKind::flag, SettingGroup::extra, &AppState::verify,
     "verify     = %1  ; read the flash back after an upload, 1=on 0=off"},
    {"blfallback", SettingKind::rate_or_off, SettingGroup::extra, &AppState::blfallback,
     "blfallback = %1  ; second bootloader rate to try when sync fails, 0=off"},
    {"textcolours", SettingKind::flag, SettingGroup::extra, &AppState::textcolours,
     "textcolours = %1  ; sent, received and [SYS] text in colours of their own, 1=on 0=off"},
    {"holdview", SettingKind::flag, SettingGroup::extra, &AppState::holdview,
     "holdview = %1  ; scrolled back, the terminal view stays put while data arrive, 1=on 0=off"},
    {"sysnewline", SettingKind::flag, SettingGroup::extra, &AppState::sysnewline,
     "sysnewline = %1  ; a [SYS] message starts a line of its own, 1=on 0=off"},
    {"ansi", SettingKind::flag, SettingGroup::extra, &AppState::ansi,
     "ansi = %1  ; the board's colour codes colour the terminal view, 1=on 0=off"},
    {"wrap", SettingKind::flag, SettingGroup::extra, &AppState::wrap,
     "wrap = %1  ; long lines wrap at the terminal view's width, 1=on 0=off"},
    {"stableports", SettingKind::flag, SettingGroup::extra, &AppState::stableports,
     "stableports = %1  ; a COM number stays with the USB adapter opened on it, 1=on 0=off"},
    {"plot_points", SettingKind::samples, SettingGroup::extra, &AppState::plot_points,
     "plot_points = %1  ; samples in view when the plot (Ctrl+P) opens, 0=500"},
    {"plot_min", SettingKind::real, SettingGroup::extra, &AppState::plot_min,
     "plot_min = %1  ; fixed plot range, lowest value; plot_min and plot_max 0=automatic"},
    {"plot_max", SettingKind::real, SettingGroup::extra, &AppState::plot_max,
     "plot_max = %1  ; fixed plot range, highest value"},
    {"txescapes", SettingKind::flag, SettingGroup::extra, &AppState::txescapes,
     "txescapes = %1  ; [hh] in a sent line goes out as that byte, 1=on 0=off"},
    {"sendpace", SettingKind::byte_rate, SettingGroup::extra, &AppState::sendpace,
     "sendpace = %1  ; bytes per second of a file sent, 0=the line's rate"},
    {"sendlinedelay", SettingKind::delay, SettingGroup::extra, &AppState::sendlinedelay,
     "sendlinedelay = %1  ; ms after each line of a file sent, 0=the file as a whole"},
};

// The comment that marks a portN line as Velko's own (remembered_ports); a
// portN line without it is the user's, which Velko never changes.
inline constexpr char kRememberedPortComment[] = "remembered by Velko";

// The value of a key as the state holds it, in the file's words (a line
// ending as CR, LF, CRLF or nothing).
QString SettingValueText(const AppState& s, const SettingKey& key);

// 'line' without what follows its first ";", trimmed of blanks (not tabs).
QString StripComment(QStringView line);

// The window's place and size as it closes, for the settings file.
void KeepWindowPlace(AppState& s, int64_t x, int64_t y, int64_t width, int64_t height);

// Buttons 10 to 22 in two rows of six; the Donate slot stays 0,0,0,0.
void SetDefaultButtonLayout(AppState& s);

// Applies every "key = value" line of a settings file (UTF-8; lines end with
// CR, LF or CR LF). Unknown keys and bad values leave the state as it was;
// the last line of a key wins.
void ApplySettingsText(AppState& s, QByteArrayView bytes);

// The whole file as SaveSettings writes it, CR LF after every line.
QByteArray SettingsFileText(const AppState& s);

// The default button layout, then the file's lines; a missing or unreadable
// file leaves the defaults, and one that is there but unreadable is reported
// and left alone. The rate read also becomes termbaud_default.
void LoadSettings(App& app);

// Replaces the file with the current settings; not ok when that failed or the
// file is left alone (the old file then stays as it was).
[[nodiscard]] FileResult SaveSettings(App& app);
// While the window is there to tell: a settings file not written is one error
// line and the error beep; nothing when it was.
void ReportSettingsSave(App& app, const FileResult& saved);

}  // namespace velko
