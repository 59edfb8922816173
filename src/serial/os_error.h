#pragma once

#include <QString>

namespace velko {

// errno as the user reads it: "2: No such file or directory".
QString OsErrorText(int err);

// One line the user can act on for errors with a usual cause on Linux
// (permission, a port held by another program); empty for the rest.
QString OsErrorHint(int err);

}  // namespace velko
