// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "flash/flash_pieces.h"
#include "flash/flash_session.h"
#include "flash/sync_diagnosis.h"

namespace velko {

// What the line carried during the sync attempts: at the bootloader rate, and
// at the fallback rate when that was tried too.
struct SyncListening {
    SyncRecorder at_blbaud;
    SyncRecorder at_fallback;
    int64_t fallback_baud = 0;  // 0: no attempt at the fallback rate
};

// Resets the board into its bootloader and syncs with it, at the link's rate
// and then at its fallback rate, until the bootloader answers the first
// request after a reset. open with 'synced_baud' set when it did; otherwise
// no_sync, unclean_sync or port_lost, for which the caller writes the
// result, or baud_switch_failed, already reported. 'switched' follows the
// port's rate. 'heard' keeps what the attempts read.
SessionEnd SyncBootloader(FlashPieces& run, int64_t& synced_baud, bool& switched,
                          SyncListening& heard);

// The line after the no-sync message: what the attempts heard, and so what
// to fix. 'blbaud' is the rate the first attempts were made at.
QString NoSyncDiagnosis(int64_t blbaud, const SyncListening& heard, RateSetting setting);

}  // namespace velko
