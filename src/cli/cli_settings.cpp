// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_settings.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/atomic_file.h"
#include "serial/port_map.h"

namespace velko {

CliSettings ReadCliSettings(const QString& path, const QString& device_root) {
    AppState s;
    bool ok = false;
    const QByteArray bytes = ReadFileLimited(path, kSettingsReadLimit, &ok);
    if (ok) ApplySettingsText(s, bytes);
    if (!s.stableports) return CliSettings{s.port_paths, s.blbaud};
    return CliSettings{PortPathsOf(PortLinesOf(s), device_root), s.blbaud};
}

}  // namespace velko
