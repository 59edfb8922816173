// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// errno as text, made here alone. Files name what went wrong in the system's
// words ("No such file or directory"); the port and the log file show the
// number in front ("2: No such file or directory"), as their messages always have.
QString ErrnoText(int err);
QString OsErrorText(int err);

// One line the user can act on for errors with a usual cause on Linux
// (permission, a port held by another program); empty for the rest.
QString OsErrorHint(int err);

}  // namespace velko
