// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_session.h"

#include "app/messages.h"
#include "app/number_text.h"
#include "app/title.h"
#include "flash/flash_steps.h"
#include "flash/flash_sync.h"
#include "flash/stk500_steps.h"
#include "serial/connection.h"
#include "serial/serial_ops.h"
#include "terminal/live_baud.h"
#include "terminal/receive.h"

namespace velko {

namespace {

using flash_steps::Fail;
using flash_steps::Now;
using flash_steps::Say;

constexpr int kStartBeepHz = 2535;
constexpr int kStartBeepMs = 50;

BootSession Ended(BootSession s, SessionEnd end) {
    s.end = end;
    return s;
}

// Back to the terminal rate without a line, on the way out after a failure.
void BackSilently(App& app, const BootSession& s) {
    if (s.switched) SwitchBaud(app, app.s.termbaud);
}

// Leaves programming mode. A board that goes away just then has had its say:
// the lost port is reported, and 'switched' cleared, for there is no port to
// switch back.
void LeaveProgMode(App& app, bool& switched) {
    STK_LeaveProgMode(app);
    if (!STK_PortLost(app)) return;
    CheckLostPort(app);
    switched = false;
}

// Resets the board into its bootloader and syncs; false with s.end set when
// it did not answer, said but for a lost port.
bool Sync(App& app, BootSession& s, const SessionOptions& options) {
    SyncListening heard;
    s.end = SyncBootloader(app, s.synced_baud, s.switched, heard);
    switch (s.end) {
        case SessionEnd::open:
            break;
        case SessionEnd::unclean_sync:
            Fail(app, QStringLiteral("ERROR: No clean sync! The bootloader answered only after "
                                     "requests that went unanswered"));
            BackSilently(app, s);
            return false;
        case SessionEnd::no_sync:
            Fail(app, "ERROR: No sync! DTR wired? BL baud=" + N(app.s.blbaud) + " correct?", 3);
            Say(app, NoSyncDiagnosis(app, heard, options.rate_setting));
            BackSilently(app, s);
            return false;
        default:  // the port is lost, or the baud switch failed and closed the port
            return false;
    }
    s.sync_ok_ms = Now(app);
    if (s.synced_baud == app.s.blbaud) {
        Say(app, QStringLiteral("Flash: Sync OK"));
        return true;
    }
    const QString rate = N(s.synced_baud);
    Say(app, "Flash: Sync OK at " + rate + " baud (fallback)");
    if (options.fallback_hint)
        Say(app, "Flash: Hint: BL-Baud " + rate + " (blbaud = " + rate +
                     " in velko.tpx) syncs at the first try");
    return true;
}

// The bootloader may be half-way into programming mode: leave it.
BootSession Abandon(App& app, BootSession s, const QString& text, SessionEnd end) {
    if (STK_PortLost(app)) return Ended(s, SessionEnd::port_lost);
    Fail(app, text);
    LeaveProgMode(app, s.switched);
    BackSilently(app, s);
    return Ended(s, end);
}

}  // namespace

bool StartRun(App& app, const QString& banner) {
    SystemMessage(app, banner);
    if (app.s.open_port == 0 || !IsSerialPortOpen(app, app.s.open_port)) {
        Fail(app, QStringLiteral("ERROR: Port not open!"));
        return false;
    }
    Beep(app, kStartBeepHz, kStartBeepMs);
    SystemMessage(app, "Flash: Port OK = " + PortName(app, app.s.com));
    return true;
}

void HoldTimers(App& app) {
    app.timers.hold();
    PollReceive(app);
    Say(app, QStringLiteral("Flash: Timers stopped"));
}

BootSession OpenBootSession(App& app, const SessionOptions& options) {
    BootSession s;
    s.switched = app.s.blbaud != app.s.termbaud;
    if (s.switched) {
        Say(app, "Flash: Switching to BL baud " + N(app.s.blbaud));
        if (SwitchBaud(app, app.s.blbaud) != 1) {
            Fail(app, QStringLiteral("ERROR: Baud switch failed!"));
            return Ended(s, SessionEnd::baud_switch_failed);
        }
    }
    if (!Sync(app, s, options)) return s;
    if (!STK_SetDevice(app))
        return Abandon(app, s, QStringLiteral("ERROR: SET_DEVICE failed!"),
                       SessionEnd::set_device_failed);
    Say(app, QStringLiteral("Flash: SetDevice OK"));
    if (!STK_EnterProgMode(app))
        return Abandon(app, s, QStringLiteral("ERROR: ENTER_PROGMODE failed!"),
                       SessionEnd::enter_progmode_failed);
    Say(app, QStringLiteral("Flash: Programming mode active"));

    if (STK_ReadSign(app, &s.sig)) {
        s.signature_read = true;
        // Shown with the caller's next line, in one paint.
        SystemMessage(app, SignatureChipLine(s.sig));
        s.chip = FindChip(s.sig);
    } else if (STK_PortLost(app)) {
        return Ended(s, SessionEnd::port_lost);
    }
    s.extended = app.s.extended_mode;
    return s;
}

void CloseBootSession(App& app, BootSession& session) {
    LeaveProgMode(app, session.switched);
    if (!session.switched) return;
    Say(app, "Flash: Back to terminal baud " + N(app.s.termbaud));
    SwitchBaud(app, app.s.termbaud);
    session.switched = false;
}

void ReportPortLost(App& app, const QString& text) {
    CheckLostPort(app);
    Fail(app, text);
    SystemMessage(app, QStringLiteral("=== Flash: FAILED ==="));
}

void EndRun(App& app) {
    app.while_waiting = nullptr;
    app.view->flash_progress_over();
    app.timers.resume();
    UpdateTitle(app);
}

}  // namespace velko
