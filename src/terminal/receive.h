// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "app/app.h"

namespace velko {

constexpr int kReadChunk = 65536;  // one read from the port's queue
// Chunks taken per 50 ms tick: 32 x 64 KiB = 42 MB/s at 20 ticks a second, a hundred
// times 4 Mbaud; the rest waits in the port's queue for the next tick.
constexpr int kMaxChunksPerTick = 32;

// Timer::poll's work, and a wake's: take everything that waits at the open
// port and hand it on; the count of bytes taken.
int64_t PollReceive(App& app);

// The live baud switch: bytes that arrived at the old rate are taken in
// first, then the open port moves to 'rate' (MovePortToBaud). 1 on success,
// 0 on failure or when no port is open.
int SwitchBaud(App& app, int64_t rate);

}  // namespace velko
