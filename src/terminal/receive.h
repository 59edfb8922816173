#pragma once

#include <QString>

#include "app/app.h"

namespace velko {

constexpr int kReadChunk = 4096;      // the port's input queue size: one read takes at most this
// Chunks drained per 50 ms tick: 64 x 4096 = 5 MB/s, far above 4 Mbaud (400 kB/s).
constexpr int kMaxChunksPerTick = 64;

// Timer 1's work: take everything that waits at the open port and hand it on.
void PollReceive(App& app);

}  // namespace velko
