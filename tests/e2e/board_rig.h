// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "board_process.h"
#include "platform/clock.h"
#include "platform/fake_seams.h"
#include "platform/posix_serial_port.h"
#include "ui/main_window.h"

namespace velko::e2e {

// The COM number the board's pseudo-terminal is put on.
constexpr int64_t kBoardCom = 9;

// Velko as the user runs it (real serial port and clock, the window and its
// timers) in a fresh directory, with the virtual Nano on COM 9. Tones are
// recorded, not played.
class VelkoOnBoard {
public:
    VelkoOnBoard();
    ~VelkoOnBoard();
    VelkoOnBoard(const VelkoOnBoard&) = delete;
    VelkoOnBoard& operator=(const VelkoOnBoard&) = delete;

    // Starts the board with the demo sketch (plus 'extra' options), then
    // opens COM 9 at the terminal rate the way the COM button does. The
    // board reports its resets; the cable preloaded into the test carries DTR,
    // and without it Start refuses.
    bool Start(const std::vector<std::string>& extra, std::string& error);
    // Runs Velko's event loop until the received text from character 'from'
    // on holds 'text', at most 'timeout_ms' (an upper bound for a real-time
    // board, not a measurement).
    bool WaitForReceived(const QString& text, int timeout_ms, qsizetype from = 0);
    // The board's 32 KiB of flash, from its dump.
    std::vector<uint8_t> Flash();
    // The system messages written so far, without "[SYS] ".
    QStringList Messages() const;
    bool TimersRunning() const;
    // Ends the board's process, as pulling its USB plug would end the adapter.
    void StopBoard() { board_.stop(); }
    // What reset the board from outside so far, oldest first: "port opened",
    // "DTR raised", or "sync request while the application runs" (a host
    // without modem lines).
    std::vector<std::string> BoardResets() { return board_.resets(); }

    SystemClock clock;
    PosixSerialPort port;
    FakeTone tone;
    ScriptedAsker ask;
    FakeBrowser browser;
    FakeRestarter restarter;
    App app;
    MainWindow window{app};

private:
    QTemporaryDir dir_;
    QString old_cwd_;
    std::string dump_;
    board::test::BoardProcess board_;
};

// For a program run by hand (a benchmark): unless the board's cable is loaded
// into this process, starts it again with the cable preloaded, so Velko's DTR
// pulse reaches the board as in the tests and the demo. Returns when the cable
// is loaded, or when it could not be (then VelkoOnBoard::Start says so).
void RunWithCable(char** argv);

// The flash image a HEX file makes with 128-byte pages; empty if refused.
std::vector<uint8_t> ImageOfHexFile(const QString& path);

}  // namespace velko::e2e
