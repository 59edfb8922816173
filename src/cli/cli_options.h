// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace velko {

// Exit statuses of a command-line run.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the upload or read failed or was refused
constexpr int kExitUsage = 2;   // the command line, the file or the port is wrong

enum class CliMode {
    window,  // no options: the terminal window, as always
    flash,
    read,
    help,
    version,
};

// Every option the command line knows; the manual page and --help name each of them.
struct CliFlag {
    const char* name;
    bool takes_value;
};

inline constexpr CliFlag kCliFlags[] = {
    {"--flash", true},   {"--read", true},  {"--port", true},     {"--baud", true},
    {"--verify", false}, {"--help", false}, {"--version", false}, {"--desktop", false},
};

struct CliOptions {
    CliMode mode = CliMode::window;
    bool desktop = false;  // --desktop: the window, started by the desktop entry
    QString file;          // of --flash or --read
    QString port;          // as given; see ResolvePortArgument
    int64_t baud = 0;      // --baud; 0 when not given
    bool verify = false;
};

struct CliParse {
    CliOptions options;
    QString error;  // empty when the command line is good: "unknown option --x"
    bool ok() const { return error.isEmpty(); }
};

// The arguments after the program name. Every option is known or an error;
// an option that takes a value takes the next argument or "--name=value".
CliParse ParseCommandLine(const QStringList& args);

// argv[1] to argv[argc - 1] in the system's encoding; no Qt application needed.
QStringList ArgumentsOf(int argc, char** argv);

}  // namespace velko
