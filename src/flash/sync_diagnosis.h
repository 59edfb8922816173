// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace velko {

// What the board's line carried while the sync attempts failed.
enum class SyncHeard {
    nothing,  // silence, or a stray byte or two from the reset
    text,     // the sketch kept running at this rate
    noise,    // neither: the other side talks at another rate
};

// Where the user changes the bootloader rate, for the advice on noise.
enum class RateSetting { window, command_line };

// Keeps the first bytes the line carried during a sync (what the flushes
// dropped and what the reply checks read), and how many came in all.
class SyncRecorder {
public:
    static constexpr size_t kKeptBytes = 512;  // plenty to tell text from noise
    void add(std::span<const uint8_t> bytes);
    std::span<const uint8_t> bytes() const { return kept_; }
    int64_t total() const { return total_; }

private:
    std::vector<uint8_t> kept_;
    int64_t total_ = 0;
};

SyncHeard ClassifySyncBytes(std::span<const uint8_t> heard);

// The line that follows the no-sync message and says what to fix. 'total' is
// how many bytes came in all ('heard' may hold only the first of them);
// 'blbaud' is the rate the sync was tried at, 'also_tried' a second rate it
// was tried at without an answer (0 for none).
QString SyncDiagnosisText(std::span<const uint8_t> heard, int64_t total, int64_t blbaud,
                          RateSetting setting, int64_t also_tried = 0);

}  // namespace velko
