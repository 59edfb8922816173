// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// "Usage: velko [--flash FILE --port PORT [--baud N] [--verify] | ...]", one line.
QString UsageLine();
// What a usage error writes to standard error: "velko: " + error, then the usage line.
QString UsageErrorText(const QString& error);
// The text of --help, every line ending in LF.
QString HelpText();
// The one line a window started without a display writes to standard error.
QString NoDisplayMessage();
// The line of --version: the version and the build time.
QString VersionLine();

}  // namespace velko
