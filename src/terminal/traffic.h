// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

// Raw characters of received bytes and echoed lines, for the HEX/ASCII view.
void AppendTraffic(App& app, const QString& raw);

}  // namespace velko
