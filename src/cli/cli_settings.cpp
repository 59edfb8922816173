// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_settings.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/atomic_file.h"

namespace velko {

CliSettings ReadCliSettings(const QString& path) {
    AppState s;
    bool ok = false;
    const QByteArray bytes = ReadFileLimited(path, kSettingsReadLimit, &ok);
    if (ok) ApplySettingsText(s, bytes);
    return CliSettings{s.port_paths, s.blbaud};
}

}  // namespace velko
