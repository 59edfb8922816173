// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/app.h"
#include "flash/flash_pieces.h"

namespace velko {

// The program's side of a run: its system messages and tone, the window's
// paints, its timers, the live baud switch, the board reset and the
// lost-port check, all on 'app'.
class AppFlashHost final : public FlashHost {
public:
    explicit AppFlashHost(App& app) : app_(app) {}

    // True when the program has what a run needs: a port and a clock to
    // drive, and someone who shows the run.
    bool can_run() const;
    // The pieces of a run on this program: its port and clock, the settings
    // as they are now and this host. Only when can_run().
    FlashPieces pieces();

    void message(const QString& text) override;
    void beep(int hz, int ms) override;
    void paint() override;
    void hold() override;
    void resume() override;
    bool switch_baud(int64_t rate) override;
    void reset_board(int pulse_ms) override;
    void close_lost_port() override;

private:
    App& app_;
};

}  // namespace velko
