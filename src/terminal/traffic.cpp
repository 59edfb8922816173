#include "terminal/traffic.h"

#include "terminal/hex_views.h"

namespace velko {

namespace {
constexpr qsizetype kTrafficCap = 200000;
constexpr qsizetype kTrafficKeep = 150000;
}  // namespace

void AppendTraffic(App& app, const QString& raw) {
    app.s.TrafficText += raw;
    if (app.s.TrafficText.size() > kTrafficCap)
        app.s.TrafficText.remove(0, app.s.TrafficText.size() - kTrafficKeep);
    if (ActiveHexView(app.s) == HexViewKind::traffic) FollowTrafficEnd(app);
}

}  // namespace velko
