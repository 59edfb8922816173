// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "app/app.h"
#include "flash/flash_pieces.h"
#include "flash/sync_diagnosis.h"

namespace velko {

// How an upload ended; one value per way out of the procedure.
enum class FlashExit {
    no_port,
    no_hex_file,
    hex_missing,
    hex_not_regular,     // a FIFO, a device: nothing is read from it
    parse_failed,        // the loader refused the file (its own message says why)
    image_refused,       // too large for the flash, or reaching into the bootloader
    baud_switch_failed,  // the port is closed now
    no_sync,
    unclean_sync,  // the bootloader answered only after requests that went unanswered
    port_lost,     // the board went away; the port is closed now
    set_device_failed,
    enter_progmode_failed,
    device_refused,  // the image or page size does not fit the chip that answered
    page_failed,
    verify_failed,  // a page read back differs, or the bootloader did not send it
    all_ok,
};

// What one upload did, with times on the run's clock (-1 for a step not reached),
// so tests and the benchmark can tell the exits and phases apart.
struct FlashReport {
    FlashExit exit = FlashExit::no_port;
    int64_t pages = 0;          // pages in the image
    int64_t pages_written = 0;  // pages the bootloader confirmed
    int64_t started_ms = -1;
    int64_t sync_ok_ms = -1;
    int64_t synced_baud = 0;       // the rate the bootloader answered at, 0 = none
    int64_t pages_start_ms = -1;   // the first LOAD_ADDRESS of the page loop
    int64_t pages_end_ms = -1;     // the last page's reply
    int64_t verify_end_ms = -1;    // the last page read back's reply; -1 when none was
    int64_t verify_mismatch = -1;  // byte address of the first byte read back wrong
    int64_t finished_ms = -1;      // when the result message was written
};

// Uploads the settings' HEX file through the bootloader on the run's port and
// comes back to the terminal rate. Blocks until done; the window is asked to
// paint meanwhile, and the timers are held. 'rate_setting' names where the
// user changes the bootloader rate, for the line after a failed sync.
FlashReport Upload(FlashPieces& run, RateSetting rate_setting);

// The upload of app.s.hexfile on the program's open port, as the Flash button
// and the command line run it: Upload on the pieces of 'app'.
FlashReport RunFlashProcedure(App& app, RateSetting rate_setting = RateSetting::window);

}  // namespace velko
