// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/app.h"
#include "terminal/macro_file.h"
#include "terminal/macro_runner.h"

namespace velko {

// What identifies one version of the sequence file: a change of any of
// these (an editor's save, a rename over it) reads it again.
struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modified_ns = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

// The sequences as last read, and the one running.
struct MacroSet {
    std::vector<Macro> macros;
    FileStamp read_stamp;
    std::optional<MacroRunner> run;
    QTimer wake;  // the end of the running pause or wait
};

// Why a sequence stops before its end.
enum class MacroStop {
    escape,       // the user pressed Escape
    port_closed,  // the port closed under it
    line_short,   // a line that was sent did not get out
    bootloader,   // an upload or a flash read takes the port
};

// Start-up: the sequences of velko_macros.tpx; each malformed line is
// reported once, with its number.
void LoadMacros(App& app);
// The status timer: the file again when it changed since it was read.
void ReloadMacrosIfChanged(App& app);
// The sequences' names, in the file's order.
QStringList MacroNames(const App& app);
// Ctrl+1 to Ctrl+9 and the Send button's popup: runs sequence 'index' (from
// 0). False when there is none such; a sequence that cannot start now (no open
// port, another one or a file going out) is reported.
bool RunMacro(App& app, size_t index);
// What the running sequence has due: the poll tick, its wake-up, an arrival.
void ServiceMacro(App& app);
// Received bytes, for the wait of the running sequence.
void MacroReceived(App& app, std::span<const uint8_t> bytes);
// Ends the running sequence and says where it stood; false when none ran.
bool StopMacro(App& app, MacroStop why);
bool MacroRunning(const App& app);

}  // namespace velko
