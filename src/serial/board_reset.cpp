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

bool PortOpen(App& app) {
    return app.s.open_port != 0 && IsSerialPortOpen(app, app.s.open_port);
}

// DTR on for 'on_ms', off for 'gap_ms', on for 'on_ms', then off.
void DoublePulse(SerialPort& port, Clock* clock, int on_ms, int gap_ms) {
    const auto wait = [clock](int ms) {
        if (clock) clock->sleep_ms(ms);
    };
    port.set_dtr(true);
    wait(on_ms);
    port.set_dtr(false);
    wait(gap_ms);
    port.set_dtr(true);
    wait(on_ms);
    port.set_dtr(false);
}

// The rest of a line still going out would reach the bootloader, which
// listens for a second after a reset, not the sketch it was typed for: it is
// dropped first.
void Pulse(App& app, int on_ms, int gap_ms) {
    DropQueuedSends(app, WriteAllStatus::board_reset);
    DoublePulse(*app.p.port, app.p.clock, on_ms, gap_ms);
}

}  // namespace

void ResetButtonPressed(App& app) {
    if (!PortOpen(app)) {
        ErrorBeep(app);
        return;
    }
    SystemMessage(app, QStringLiteral("Reset Arduino "));
    app.window->reset_pulse(true);
    Pulse(app, kButtonPulseMs, kButtonGapMs);
    app.window->reset_pulse(false);
    Beep(app, kButtonBeepHz, kButtonBeepMs);
}

void ResetBoard(App& app, int pulse_ms) {
    if (!PortOpen(app)) return;
    SystemMessage(app, QStringLiteral("Reset Arduino!"));
    app.window->reset_pulse(true);
    Pulse(app, pulse_ms, pulse_ms / 2);
    app.window->reset_pulse(false);
}

}  // namespace velko
