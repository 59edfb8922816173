// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_host.h"

#include "app/messages.h"
#include "app/title.h"
#include "serial/board_reset.h"
#include "serial/connection.h"
#include "serial/serial_ops.h"
#include "terminal/macros.h"
#include "terminal/receive.h"

namespace velko {

// pieces() dereferences all three pointers without a check of its own.
bool AppFlashHost::can_run() const {
    return app_.p.port && app_.p.clock && app_.view;
}

// The result refers to this host, which must outlive it. The settings are copied, so a change made
// during the run does not reach it; 'extended' is a copy too, which is why RunFlashProcedure
// writes it back to the app state afterwards.
FlashPieces AppFlashHost::pieces() {
    const AppState& s = app_.s;
    const StkOptions options{.rate = s.blbaud, .fallback_rate = s.blfallback};
    return FlashPieces{
        .link = {*app_.p.port, *app_.p.clock, options, app_.serial_path, nullptr},
        .host = *this,
        .view = *app_.view,
        .settings = {.termbaud = s.termbaud,
                     .pagesize = s.pagesize,
                     .verify = s.verify,
                     .hexfile = s.hexfile},
        .port_name = PortName(app_, s.com),
        .port_open = s.open_port != 0 && IsSerialPortOpen(app_, s.open_port),
        .extended = s.extended_mode,
    };
}

void AppFlashHost::message(const QString& text) {
    SystemMessage(app_, text);
}

void AppFlashHost::beep(int hz, int ms) {
    Beep(app_, hz, ms);
}

void AppFlashHost::paint() {
    // Between hold() and resume() no handler returns to the loop, so the window is painted
    // directly.
    if (!app_.timers.running()) app_.window->paint_now();
}

void AppFlashHost::hold() {
    // First: the bytes taken in below could let a sequence send its next line
    // to the bootloader, and its own timer is not held with the others.
    StopMacro(app_, MacroStop::bootloader);
    // The timers are held before the last poll, which therefore has to be called by hand.
    app_.timers.hold();
    PollReceive(app_);
}

void AppFlashHost::resume() {
    // The title comes last because the run may have changed the rate or closed the port.
    app_.timers.resume();
    UpdateTitle(app_);
}

bool AppFlashHost::switch_baud(int64_t rate) {
    // Only a result of 1 is success; any other value is reported as a failed switch.
    return SwitchBaud(app_, rate) == 1;
}

void AppFlashHost::reset_board(int pulse_ms) {
    ResetBoard(app_, pulse_ms);
}

void AppFlashHost::close_lost_port() {
    CheckLostPort(app_);
}

}  // namespace velko
