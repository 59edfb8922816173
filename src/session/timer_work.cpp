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
#include "terminal/receive.h"

namespace velko {

void DispatchTimer(App& app, Timer timer) {
    switch (timer) {
        case Timer::poll:
            // The port layer's removal notice: the device hung up or its node is gone.
            if (app.s.open_port != 0 && SerialPortGone(app, app.s.open_port))
                app.s.device_removed = true;
            if (app.s.device_removed) CheckLostPort(app);
            // A port that takes nothing gives no notification: its time-out is seen here.
            ServiceQueuedSends(app);
            PollReceive(app);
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

}  // namespace velko
