#pragma once

#include "app/app.h"
#include "flash/flash_procedure.h"

namespace velko {

// Resets the board into its bootloader and syncs with it, at blbaud and then
// at the blfallback rate, until the bootloader answers the first request
// after a reset. all_ok with r.synced_baud set when it did; otherwise
// no_sync, unclean_sync or port_lost, for which the caller writes the
// result, or baud_switch_failed, already reported. 'switched' follows the
// port's rate.
FlashExit SyncBootloader(App& app, FlashReport& r, bool& switched);

}  // namespace velko
