// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "flash/chips.h"
#include "flash/flash_pieces.h"
#include "flash/stk500.h"
#include "flash/sync_diagnosis.h"

// What an upload and a flash read do alike: the start of a run, the way into
// the bootloader's programming mode and back out to the terminal, and the
// end of a run.
namespace velko {

// How opening a session ended. Every end but 'open' and 'port_lost' has been
// reported, and the port is back at the terminal rate unless a switch failed.
enum class SessionEnd {
    open,                // in programming mode; CloseBootSession gives the port back
    baud_switch_failed,  // the port is closed now
    no_sync,
    unclean_sync,  // the bootloader answered only after requests that went unanswered
    port_lost,     // nothing said yet: only the caller knows how far it got
    set_device_failed,
    enter_progmode_failed,
};

struct SessionOptions {
    RateSetting rate_setting = RateSetting::window;  // where a failed sync's advice points
    // After a sync at the fallback rate, a line on how to sync at the first try.
    bool fallback_hint = false;
};

// What opening a session found.
struct BootSession {
    SessionEnd end = SessionEnd::open;
    bool switched = false;    // the port is away from the terminal rate
    int64_t synced_baud = 0;  // the rate the bootloader answered at, 0 = none
    int64_t sync_ok_ms = -1;  // on the link's clock, -1 when it did not answer
    bool signature_read = false;
    StkSignature sig;
    const Chip* chip = nullptr;  // the chip the signature names; none when unknown or not read
};

// Writes 'banner', then checks the port: false, reported, when none is open;
// else the start beep and the port line.
bool StartRun(FlashPieces& run, const QString& banner);

// Holds the timers for the run, with its line.
void HoldTimers(FlashPieces& run);

// Switches to the bootloader rate, resets the board and syncs, sets the
// device, enters programming mode and reads the signature, with the lines of
// each step; a signature read sets run.extended. A step that fails ends it,
// as 'end' says.
BootSession OpenBootSession(FlashPieces& run, const SessionOptions& options);

// Leaves programming mode and goes back to the terminal rate, with its line.
// A board that goes away just then has its lost port reported.
void CloseBootSession(FlashPieces& run, BootSession& session);

// The board went away: the lost-port message as the port check gives it,
// 'text' with the error beep, then the failed line.
void ReportPortLost(FlashPieces& run, const QString& text);

// Points the bootloader at page 'page' of 'page_bytes' bytes for a page loop.
// False when it was refused, with "ERROR: LOAD_ADDRESS page N" and 'loop'
// after it (" (verify)", " (read)"; empty for the writes) unless the port was
// lost, which the caller reports.
bool LoadPageAddress(FlashPieces& run, int64_t page, int64_t page_bytes, const QString& loop = {});

// The page loops are over: no paint waits for the board any more, and the
// status line is the normal one again.
void EndPageLoops(FlashPieces& run);

// Every way out after HoldTimers ends here: the terminal resumes and the
// window shows the port as it really is.
void EndRun(FlashPieces& run);

// The caller's exit for a session that ended before it opened: the upload's
// and the read's exits carry the same names.
template <typename Exit>
Exit ExitFor(SessionEnd end) {
    switch (end) {
        case SessionEnd::open:
            return Exit::all_ok;
        case SessionEnd::baud_switch_failed:
            return Exit::baud_switch_failed;
        case SessionEnd::no_sync:
            return Exit::no_sync;
        case SessionEnd::unclean_sync:
            return Exit::unclean_sync;
        case SessionEnd::set_device_failed:
            return Exit::set_device_failed;
        case SessionEnd::enter_progmode_failed:
            return Exit::enter_progmode_failed;
        case SessionEnd::port_lost:
            break;
    }
    return Exit::port_lost;
}

}  // namespace velko
