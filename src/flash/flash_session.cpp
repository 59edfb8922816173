// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_session.h"

#include "app/number_text.h"
#include "flash/flash_sync.h"
#include "flash/stk500_steps.h"

namespace velko {

namespace {

constexpr int kStartBeepHz = 2535;
constexpr int kStartBeepMs = 50;

BootSession Ended(BootSession s, SessionEnd end) {
    s.end = end;
    return s;
}

// Back to the terminal rate without a line, on the way out after a failure.
void BackSilently(FlashPieces& run, const BootSession& s) {
    if (s.switched) run.host.switch_baud(run.settings.termbaud);
}

// Leaves programming mode. A board that goes away just then has had its say:
// the lost port is reported, and 'switched' cleared, for there is no port to
// switch back.
void LeaveProgMode(FlashPieces& run, bool& switched) {
    STK_LeaveProgMode(run.link, run.host);
    if (!STK_PortLost(run.link)) return;
    run.host.close_lost_port();
    switched = false;
}

// Resets the board into its bootloader and syncs; false with s.end set when
// it did not answer, said but for a lost port.
bool Sync(FlashPieces& run, BootSession& s, const SessionOptions& options) {
    const int64_t blbaud = run.link.options.rate;
    SyncListening heard;
    s.end = SyncBootloader(run, s.synced_baud, s.switched, heard);
    switch (s.end) {
        case SessionEnd::open:
            break;
        case SessionEnd::unclean_sync:
            run.fail(
                QStringLiteral("ERROR: No clean sync! The bootloader answered only after "
                               "requests that went unanswered"));
            BackSilently(run, s);
            return false;
        case SessionEnd::no_sync:
            run.fail(QStringLiteral("ERROR: No sync! DTR wired? BL baud=") + N(blbaud) +
                         QStringLiteral(" correct?"),
                     3);
            run.say(NoSyncDiagnosis(blbaud, heard, options.rate_setting));
            BackSilently(run, s);
            return false;
        default:  // the port is lost, or the baud switch failed and closed the port
            return false;
    }
    s.sync_ok_ms = run.now();
    if (s.synced_baud == blbaud) {
        run.say(QStringLiteral("Flash: Sync OK"));
        return true;
    }
    const QString rate = N(s.synced_baud);
    run.say(QStringLiteral("Flash: Sync OK at ") + rate + QStringLiteral(" baud (fallback)"));
    if (options.fallback_hint) {
        run.say(QStringLiteral("Flash: Hint: BL-Baud ") + rate + QStringLiteral(" (blbaud = ") +
                rate + QStringLiteral(" in velko.tpx) syncs at the first try"));
    }
    return true;
}

// The bootloader may be half-way into programming mode: leave it.
BootSession Abandon(FlashPieces& run, BootSession s, const QString& text, SessionEnd end) {
    if (STK_PortLost(run.link)) return Ended(s, SessionEnd::port_lost);
    run.fail(text);
    LeaveProgMode(run, s.switched);
    BackSilently(run, s);
    return Ended(s, end);
}

}  // namespace

bool StartRun(FlashPieces& run, const QString& banner) {
    run.host.message(banner);
    if (!run.port_open) {
        run.fail(QStringLiteral("ERROR: Port not open!"));
        return false;
    }
    run.host.beep(kStartBeepHz, kStartBeepMs);
    run.host.message(QStringLiteral("Flash: Port OK = ") + run.port_name);
    return true;
}

void HoldTimers(FlashPieces& run) {
    run.host.hold();
    run.say(QStringLiteral("Flash: Timers stopped"));
}

BootSession OpenBootSession(FlashPieces& run, const SessionOptions& options) {
    const int64_t blbaud = run.link.options.rate;
    BootSession s;
    s.switched = blbaud != run.settings.termbaud;
    if (s.switched) {
        run.say(QStringLiteral("Flash: Switching to BL baud ") + N(blbaud));
        if (!run.host.switch_baud(blbaud)) {
            run.fail(QStringLiteral("ERROR: Baud switch failed!"));
            return Ended(s, SessionEnd::baud_switch_failed);
        }
    }
    if (!Sync(run, s, options)) return s;
    if (!STK_SetDevice(run.link, run.host)) {
        return Abandon(run, s, QStringLiteral("ERROR: SET_DEVICE failed!"),
                       SessionEnd::set_device_failed);
    }
    run.say(QStringLiteral("Flash: SetDevice OK"));
    if (!STK_EnterProgMode(run.link, run.host)) {
        return Abandon(run, s, QStringLiteral("ERROR: ENTER_PROGMODE failed!"),
                       SessionEnd::enter_progmode_failed);
    }
    run.say(QStringLiteral("Flash: Programming mode active"));

    if (const std::optional<StkSignFound> found = STK_ReadSign(run.link, run.host)) {
        s.signature_read = true;
        s.sig = found->sig;
        run.extended = found->extended;
        // Shown with the caller's next line, in one paint.
        run.host.message(SignatureChipLine(s.sig));
        s.chip = FindChip(s.sig);
    } else if (STK_PortLost(run.link)) {
        return Ended(s, SessionEnd::port_lost);
    }
    return s;
}

void CloseBootSession(FlashPieces& run, BootSession& session) {
    LeaveProgMode(run, session.switched);
    if (!session.switched) return;
    run.say(QStringLiteral("Flash: Back to terminal baud ") + N(run.settings.termbaud));
    run.host.switch_baud(run.settings.termbaud);
    session.switched = false;
}

void ReportPortLost(FlashPieces& run, const QString& text) {
    run.host.close_lost_port();
    run.fail(text);
    run.host.message(QStringLiteral("=== Flash: FAILED ==="));
}

bool LoadPageAddress(FlashPieces& run, int64_t page, int64_t page_bytes, const QString& loop) {
    // The bootloader counts flash in 16-bit words.
    if (STK_LoadAddress(run.link, run.host, page * page_bytes / 2)) return true;
    if (!STK_PortLost(run.link)) {
        run.fail(QStringLiteral("ERROR: LOAD_ADDRESS page ") + N(page) + loop);
    }
    return false;
}

void EndPageLoops(FlashPieces& run) {
    run.link.while_waiting = nullptr;
    run.view.flash_progress_over();
}

void EndRun(FlashPieces& run) {
    EndPageLoops(run);
    run.host.resume();
}

}  // namespace velko
