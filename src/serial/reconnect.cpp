// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/reconnect.h"

#include "app/messages.h"
#include "app/title.h"
#include "serial/connection.h"
#include "serial/port_map.h"

namespace velko {

void NoteLostPort(App& app, int64_t n) {
    if (!app.s.reconnect) return;
    app.lost_port.com = n;
    app.lost_port.at_ms = app.p.clock->now_ms();
}

void ForgetLostPort(App& app) {
    app.lost_port = {};
}

void ReconnectIfBack(App& app) {
    const int64_t n = app.lost_port.com;
    if (n == 0) return;
    if (!app.s.reconnect || app.s.open_port != 0 ||
        app.p.clock->now_ms() - app.lost_port.at_ms > kReconnectWindowMs) {
        ForgetLostPort(app);
        return;
    }
    if (!FindPort(MapPorts(PortLinesOf(app.s), app.device_root), n)) return;
    ForgetLostPort(app);  // one try: a board that cannot be opened now is the user's to retry
    app.s.com = n;
    SelectPortInList(app, n);
    if (OpenAtTermBaud(app, n)) SystemMessage(app, PortName(app, n) + " back - reconnected");
    UpdateTitle(app);
}

}  // namespace velko
