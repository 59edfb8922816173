// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/board_reset.h"

#include "app/messages.h"
#include "serial/serial_ops.h"
#include "serial/write_queue.h"

namespace velko {

namespace {

// The board's reset input is capacitively coupled to DTR: each rising edge
// gives one short reset pulse, so 10 ms is enough to restart a sketch.
constexpr int kButtonPulseMs = 10;
constexpr int kButtonGapMs = 50;
constexpr int kButtonBeepHz = 3456;
constexpr int kButtonBeepMs = 22;

void Wait(App& app, int ms) {
    if (app.p.clock) app.p.clock->sleep_ms(ms);
}

bool PortOpen(App& app) {
    return app.s.open_port != 0 && IsSerialPortOpen(app, app.s.open_port);
}

// DTR on for 'on_ms', off for 'gap_ms', on for 'on_ms', then off. The rest of
// a line still going out would reach the bootloader, which listens for a second
// after a reset, not the sketch it was typed for: it is dropped first.
void DoublePulse(App& app, int on_ms, int gap_ms) {
    DropQueuedSends(app, WriteAllStatus::board_reset);
    const int64_t n = app.s.open_port;
    SetDtr(app, n, true);
    Wait(app, on_ms);
    SetDtr(app, n, false);
    Wait(app, gap_ms);
    SetDtr(app, n, true);
    Wait(app, on_ms);
    SetDtr(app, n, false);
}

}  // namespace

void ResetButtonPressed(App& app) {
    if (!PortOpen(app)) {
        ErrorBeep(app);
        return;
    }
    SystemMessage(app, QStringLiteral("Reset Arduino "));
    app.window->reset_pulse(true);
    DoublePulse(app, kButtonPulseMs, kButtonGapMs);
    app.window->reset_pulse(false);
    Beep(app, kButtonBeepHz, kButtonBeepMs);
}

void ResetBoard(App& app, int pulse_ms) {
    if (!PortOpen(app)) return;
    SystemMessage(app, QStringLiteral("Reset Arduino!"));
    app.window->reset_pulse(true);
    DoublePulse(app, pulse_ms, pulse_ms / 2);
    app.window->reset_pulse(false);
}

}  // namespace velko
