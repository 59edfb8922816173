// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/timer_work.h"

#include "app/title.h"
#include "log/log_file.h"
#include "serial/connection.h"
#include "serial/reconnect.h"
#include "serial/serial_ops.h"
#include "serial/write_queue.h"
#include "terminal/buffer_file.h"
#include "terminal/file_send.h"
#include "terminal/macros.h"
#include "terminal/plot_feed.h"
#include "terminal/receive.h"

namespace velko {

void DispatchTimer(App& app, Timer timer) {
    switch (timer) {
        case Timer::poll:
            // The port layer's removal notice: the device hung up or its node is gone.
            if (app.s.open_port != 0 && SerialPortGone(app, app.s.open_port)) {
                app.s.device_removed = true;
            }
            if (app.s.device_removed) CheckLostPort(app);
            // A port that takes nothing gives no notification: its time-out is seen here.
            ServiceQueuedSends(app);
            // A wake on its way takes what waits within the frame: one step, one paint.
            if (!app.wake.tick_defers() && PollReceive(app) > 0) app.wake.stepped();
            RedrawPlotIfBehind(app);
            ServiceMacro(app);  // a pause's end, or a line that went out
            ServiceFileSend(app);
            FlushLogIfDue(app);
            break;
        case Timer::buffer:
            FlushRxBacklog(app);
            break;
        case Timer::status:
            UpdateStatusLine(app);
            RefreshPortList(app);
            ReconnectIfBack(app);
            ReloadMacrosIfChanged(app);
            break;
    }
}

void StartReceiveWake(App& app) {
    if (!app.p.port || !app.p.clock) return;
    // Held timers mean an upload or a flash read holds the loop and reads the port itself.
    app.wake.start(
        *app.p.clock, [&app] { return app.timers.running(); },
        [&app] {
            app.plot_redraw_on_tick = true;
            const int64_t took = PollReceive(app);
            app.plot_redraw_on_tick = false;
            return took;
        });
    app.p.port->set_arrival_notice(app.wake.notice());
}

void StopReceiveWake(App& app) {
    if (app.p.port) app.p.port->set_arrival_notice(nullptr);
    app.wake.stop();
}

}  // namespace velko
