// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/traffic.h"

#include "app/capped_text.h"
#include "terminal/hex_views.h"

namespace velko {

namespace {
constexpr qsizetype kTrafficCap = 200000;
constexpr qsizetype kTrafficKeep = 150000;
}  // namespace

void AppendTraffic(App& app, const QString& raw) {
    AppendCapped(app.s.TrafficText, raw, kTrafficCap, kTrafficKeep);
    if (ActiveHexView(app.s) == HexViewKind::traffic) FollowTrafficEnd(app);
}

}  // namespace velko
