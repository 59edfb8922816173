// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/baud_switch.h"

#include "app/messages.h"
#include "app/title.h"
#include "platform/os_error.h"
#include "serial/serial_ops.h"
#include "serial/write_queue.h"

namespace velko {

namespace {

constexpr int kReopenAttempts = 5;
constexpr int kReopenWaitMs = 150;  // an adapter's driver needs a moment after a close

// The port closed and opened again at 'rate'; false leaves it closed. A close
// drops DTR, which resets a board wired for auto-reset.
bool Reopen(App& app, int64_t n, int64_t rate) {
    CloseSerialPort(app, n);
    app.s.open_port = 0;
    bool ok = false;
    for (int attempt = 0; attempt < kReopenAttempts && !ok; ++attempt) {
        ok = OpenSerialPort(app, n, rate);
        if (!ok && app.p.clock) app.p.clock->sleep_ms(kReopenWaitMs);
    }
    if (ok) app.s.open_port = n;
    return ok;
}

}  // namespace

int MovePortToBaud(App& app, int64_t rate) {
    if (app.s.open_port == 0) return 0;
    const int64_t n = app.s.open_port;
    // The rest of a line typed for the old rate would arrive as garbage at the new one.
    DropQueuedSends(app, WriteAllStatus::rate_switched);
    const bool ok = SetSerialBaud(app, n, rate) || Reopen(app, n, rate);
    const QString r = QString::number(rate);
    if (ok) {
        SystemMessage(app, QStringLiteral("Baud switched to ") + r);
    } else {
        SystemMessage(app,
                      QStringLiteral("ERROR: Baud switch to ") + r + QStringLiteral(" failed!"));
        const QString hint = OsErrorHint(LastSerialError(app));
        if (!hint.isEmpty()) SystemMessage(app, hint);
        ErrorBeep(app);
    }
    UpdateTitle(app);
    return ok ? 1 : 0;
}

}  // namespace velko
