// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_sync.h"

#include "app/number_text.h"
#include "flash/flash_steps.h"
#include "flash/nano_rates.h"
#include "flash/stk500_steps.h"
#include "serial/board_reset.h"
#include "terminal/live_baud.h"

namespace velko {

namespace {

using flash_steps::Fail;
using flash_steps::Say;

constexpr int kResetPulseMs = 100;
// optiboot needs a moment after reset before it listens on the line.
constexpr int kBootloaderStartMs = 250;
// Resets before the bootloader must answer the first request after one.
constexpr int kSyncRounds = 3;

// Resets the board into its bootloader at the port's present rate and syncs;
// the attempt that got the answer, 0 for none.
int ResetAndSync(App& app, SyncRecorder& heard) {
    Say(app, QStringLiteral("Flash: DTR reset..."));
    ResetBoard(app, kResetPulseMs);
    Say(app, QStringLiteral("Flash: Waiting 250ms for bootloader..."));
    if (app.p.clock) app.p.clock->sleep_ms(kBootloaderStartMs);
    Say(app, QStringLiteral("Flash: Sync..."));
    return STK_GetSyncAttempt(app, &heard);
}

// A request that timed out may still be answered, and its answer would be
// read as the reply to a later command, perhaps a page that was never
// written. A reset ends what the bootloader had to say, so only an answer to
// the first request after a reset counts. 1 for such a sync, 0 for none at
// all, -1 when every round needed more attempts.
int CleanSync(App& app, SyncRecorder& heard) {
    for (int round = 1; round <= kSyncRounds; ++round) {
        const int attempt = ResetAndSync(app, heard);
        if (attempt <= 1) return attempt;
        Say(app, "Flash: Sync at attempt " + N(attempt) +
                     ": an earlier request may still be answered, reset and sync again");
    }
    return -1;
}

// The blfallback rate when it is set and not the rate just tried; 0 otherwise.
int64_t FallbackRate(const App& app) {
    const int64_t rate = app.s.blfallback;
    return rate > 0 && rate != app.s.blbaud ? rate : 0;
}

QString RateHint(const App& app) {
    // A board that does not answer at blbaud most often runs the other of
    // the two bootloaders Nano boards ship with.
    const int64_t other = OtherNanoRate(app.s.blbaud);
    return QString(
               "Flash: Hint: %1 Nano boards run their bootloader at %2 baud: set BL-Baud to "
               "%2, or blbaud = %2 in velko.tpx (blfallback = %2 tries both)")
        .arg(other == kOldNanoBaud ? "older" : "newer", N(other));
}

// The result of one CleanSync at 'rate' as the session's end: open with
// 'synced_baud' set when the board answered.
SessionEnd SyncedAt(App& app, int64_t& synced_baud, int64_t rate, int got) {
    if (got > 0) {
        synced_baud = rate;
        return SessionEnd::open;
    }
    if (got < 0) return SessionEnd::unclean_sync;
    return STK_PortLost(app) ? SessionEnd::port_lost : SessionEnd::no_sync;
}

// After no sync at blbaud: one more full sync at the blfallback rate when it
// is set, else (or when that fails too) the hint on the other Nano rate.
// open with 'synced_baud' set when the board answered; 'switched' follows
// the port's rate.
SessionEnd SyncAtFallback(App& app, int64_t& synced_baud, bool& switched, SyncListening& heard) {
    const int64_t fallback = FallbackRate(app);
    if (fallback != 0) {
        Say(app, "Flash: No sync at " + N(app.s.blbaud) + " baud, trying blfallback " +
                     N(fallback) + " baud");
        if (SwitchBaud(app, fallback) != 1) {
            Fail(app, QStringLiteral("ERROR: Baud switch failed!"));
            return SessionEnd::baud_switch_failed;
        }
        switched = fallback != app.s.termbaud;
        heard.fallback_baud = fallback;
        const SessionEnd got =
            SyncedAt(app, synced_baud, fallback, CleanSync(app, heard.at_fallback));
        if (got != SessionEnd::no_sync) return got;
    }
    if (fallback != OtherNanoRate(app.s.blbaud)) Say(app, RateHint(app));
    return SessionEnd::no_sync;
}

}  // namespace

SessionEnd SyncBootloader(App& app, int64_t& synced_baud, bool& switched, SyncListening& heard) {
    const SessionEnd got =
        SyncedAt(app, synced_baud, app.s.blbaud, CleanSync(app, heard.at_blbaud));
    return got == SessionEnd::no_sync ? SyncAtFallback(app, synced_baud, switched, heard) : got;
}

QString NoSyncDiagnosis(const App& app, const SyncListening& heard, RateSetting setting) {
    // A sketch's text read at the fallback rate says more than what the
    // same sketch looked like at blbaud: the reset did not reach the board.
    const SyncRecorder& fallback = heard.at_fallback;
    if (heard.fallback_baud != 0 && ClassifySyncBytes(fallback.bytes()) == SyncHeard::text)
        return SyncDiagnosisText(fallback.bytes(), fallback.total(), heard.fallback_baud, setting);
    const SyncRecorder& first = heard.at_blbaud;
    return SyncDiagnosisText(first.bytes(), first.total(), app.s.blbaud, setting,
                             heard.fallback_baud);
}

}  // namespace velko
