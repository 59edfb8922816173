// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "app/app.h"
#include "flash/flash_pieces.h"
#include "flash/sync_diagnosis.h"
#include "platform/clock.h"

namespace velko {

// How a flash read ended; one value per way out.
enum class ReadExit {
    no_port,
    bad_path,            // the file cannot be one to write (refused before the board is touched)
    baud_switch_failed,  // the port is closed now
    no_sync,
    unclean_sync,
    port_lost,
    set_device_failed,
    enter_progmode_failed,
    page_failed,
    write_failed,
    all_ok,
};

// What one read did, with times on the run's clock (-1 for a step not reached).
struct ReadReport {
    ReadExit exit = ReadExit::no_port;
    int64_t pages = 0;        // pages of the chip's flash
    int64_t pages_read = 0;   // pages the bootloader sent
    int64_t saved_bytes = 0;  // flash bytes in the file: the boot section and erased pages
                              // above the last programmed byte left out
    int64_t started_ms = -1;
    int64_t pages_start_ms = -1;  // the first LOAD_ADDRESS of the page loop
    int64_t pages_end_ms = -1;    // the last page's reply
    int64_t finished_ms = -1;
    std::vector<uint8_t> flash;  // what was read, from address 0
};

// Reads the whole flash of the board on the run's port through its
// bootloader (switch, reset, sync and programming mode as an upload) and
// writes what lies below the bootloader to 'path' as Intel HEX, whole or not
// at all. Blocks until done; the window is asked to paint meanwhile, and the
// timers are held.
// 'rate_setting' says where a failed sync's advice sends the user.
ReadReport ReadFlash(FlashPieces& run, const QString& path, RateSetting rate_setting);

// The read on the program's open port, as the menu item and the command line
// run it: ReadFlash on the pieces of 'app'.
ReadReport RunReadProcedure(App& app, const QString& path,
                            RateSetting rate_setting = RateSetting::window);

// "20260314092500_flash.hex" for 't'.
QString DefaultFlashFileName(const LocalTime& t);

// The menu item: asks where to save ("Save flash as"), then reads.
void ReadFlashToFile(App& app);

}  // namespace velko
