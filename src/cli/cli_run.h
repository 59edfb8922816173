// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "cli/cli_options.h"
#include "cli/line_printer.h"

namespace velko {

struct CliOutcome {
    int status = kExitOk;
    QString usage_error;  // for kExitUsage: what UsageErrorText is to say
};

// --flash or --read with the port and the settings of the working folder:
// velko.tpx is only read (its portN lines and blbaud), nothing but FILE is
// written, and no window or display is needed. Messages go to 'out'.
CliOutcome RunBoardCommand(const CliOptions& o, LinePrinter& out);

}  // namespace velko
