// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_sync.h"

#include "app/number_text.h"
#include "flash/nano_rates.h"
#include "flash/stk500_steps.h"

namespace velko {

namespace {

constexpr int kResetPulseMs = 100;
// optiboot needs a moment after reset before it listens on the line.
constexpr int kBootloaderStartMs = 250;
// Resets before the bootloader must answer the first request after one.
constexpr int kSyncRounds = 3;

// Resets the board into its bootloader at the port's present rate and syncs;
// the attempt that got the answer, 0 for none.
int ResetAndSync(FlashPieces& run, SyncRecorder& heard) {
    run.say(QStringLiteral("Flash: DTR reset..."));
    run.host.reset_board(kResetPulseMs);
    run.say(QStringLiteral("Flash: Waiting 250ms for bootloader..."));
    run.link.clock.sleep_ms(kBootloaderStartMs);
    run.say(QStringLiteral("Flash: Sync..."));
    return STK_GetSyncAttempt(run.link, run.host, &heard);
}

// A request that timed out may still be answered, and its answer would be
// read as the reply to a later command, perhaps a page that was never
// written. A reset ends what the bootloader had to say, so only an answer to
// the first request after a reset counts. 1 for such a sync, 0 for none at
// all, -1 when every round needed more attempts.
int CleanSync(FlashPieces& run, SyncRecorder& heard) {
    for (int round = 1; round <= kSyncRounds; ++round) {
        const int attempt = ResetAndSync(run, heard);
        if (attempt <= 1) return attempt;
        run.say(QStringLiteral("Flash: Sync at attempt ") + N(attempt) +
                QStringLiteral(": an earlier request may still be answered, reset and sync again"));
    }
    return -1;
}

// The fallback rate when it is set and not the rate just tried; 0 otherwise.
int64_t FallbackRate(const StkOptions& o) {
    return o.fallback_rate > 0 && o.fallback_rate != o.rate ? o.fallback_rate : 0;
}

QString RateHint(int64_t blbaud) {
    // A board that does not answer at blbaud most often runs the other of
    // the two bootloaders Nano boards ship with.
    const int64_t other = OtherNanoRate(blbaud);
    return QStringLiteral(
               "Flash: Hint: %1 Nano boards run their bootloader at %2 baud: set BL-Baud to "
               "%2, or blbaud = %2 in velko.tpx (blfallback = %2 tries both)")
        .arg(other == kOldNanoBaud ? QStringLiteral("older") : QStringLiteral("newer"), N(other));
}

// The result of one CleanSync at 'rate' as the session's end: open with
// 'synced_baud' set when the board answered.
SessionEnd SyncedAt(FlashPieces& run, int64_t& synced_baud, int64_t rate, int got) {
    if (got > 0) {
        synced_baud = rate;
        return SessionEnd::open;
    }
    if (got < 0) return SessionEnd::unclean_sync;
    return STK_PortLost(run.link) ? SessionEnd::port_lost : SessionEnd::no_sync;
}

// After no sync at the bootloader rate: one more full sync at the fallback
// rate when it is set, else (or when that fails too) the hint on the other
// Nano rate. open with 'synced_baud' set when the board answered; 'switched'
// follows the port's rate.
SessionEnd SyncAtFallback(FlashPieces& run, int64_t& synced_baud, bool& switched,
                          SyncListening& heard) {
    const int64_t blbaud = run.link.options.rate;
    const int64_t fallback = FallbackRate(run.link.options);
    if (fallback != 0) {
        run.say(QStringLiteral("Flash: No sync at ") + N(blbaud) +
                QStringLiteral(" baud, trying blfallback ") + N(fallback) +
                QStringLiteral(" baud"));
        if (!run.host.switch_baud(fallback)) {
            run.fail(QStringLiteral("ERROR: Baud switch failed!"));
            return SessionEnd::baud_switch_failed;
        }
        switched = fallback != run.settings.termbaud;
        heard.fallback_baud = fallback;
        const SessionEnd got =
            SyncedAt(run, synced_baud, fallback, CleanSync(run, heard.at_fallback));
        if (got != SessionEnd::no_sync) return got;
    }
    if (fallback != OtherNanoRate(blbaud)) run.say(RateHint(blbaud));
    return SessionEnd::no_sync;
}

}  // namespace

SessionEnd SyncBootloader(FlashPieces& run, int64_t& synced_baud, bool& switched,
                          SyncListening& heard) {
    const SessionEnd got =
        SyncedAt(run, synced_baud, run.link.options.rate, CleanSync(run, heard.at_blbaud));
    return got == SessionEnd::no_sync ? SyncAtFallback(run, synced_baud, switched, heard) : got;
}

QString NoSyncDiagnosis(int64_t blbaud, const SyncListening& heard, RateSetting setting) {
    // A sketch's text read at the fallback rate says more than what the
    // same sketch looked like at blbaud: the reset did not reach the board.
    const SyncRecorder& fallback = heard.at_fallback;
    if (heard.fallback_baud != 0 && ClassifySyncBytes(fallback.bytes()) == SyncHeard::text) {
        return SyncDiagnosisText(fallback.bytes(), fallback.total(), heard.fallback_baud, setting);
    }
    const SyncRecorder& first = heard.at_blbaud;
    return SyncDiagnosisText(first.bytes(), first.total(), blbaud, setting, heard.fallback_baud);
}

}  // namespace velko
