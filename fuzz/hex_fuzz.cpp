// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the HEX record parser and the image builder. Any
// crash, sanitizer report or broken promise below aborts the run.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "flash/hex_records.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

void CheckScan(const velko::HexScan& s, int64_t buffer_size) {
    Require(s.stored >= 0 && s.dropped >= 0);
    Require(s.problem_count >= int64_t(s.problems.size()));
    Require(s.problems.size() <= size_t(velko::kMaxHexProblemsKept));
    if (s.stored == 0) {
        Require(s.highest == 0 && s.lowest == buffer_size);
    } else {
        Require(s.lowest <= s.highest && s.highest < buffer_size);
        Require(s.top >= s.highest);
    }
    for (const auto& p : s.problems) Require(p.line >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> text(data, size);

    // A small buffer, so that dropping bytes past its end is exercised too;
    // guard bytes on both sides show any write outside it.
    constexpr size_t kSmall = 256, kGuard = 16;
    std::vector<uint8_t> small(kSmall + 2 * kGuard, 0xA5);
    const velko::HexScan s =
        velko::ScanHexRecords(text, std::span<uint8_t>(small).subspan(kGuard, kSmall));
    CheckScan(s, kSmall);
    for (size_t i = 0; i < kGuard; ++i)
        Require(small[i] == 0xA5 && small[kGuard + kSmall + i] == 0xA5);

    // Every page size the settings allow, one per input; 100 is refused.
    constexpr int64_t kPageSizes[] = {64, 128, 256, 512, 100};
    {
        const int64_t pagesize = kPageSizes[size % 5];
        const velko::HexImageBuild b = velko::BuildFlashImage(text, pagesize);
        Require((pagesize == 100) == (b.refusal == velko::HexRefusal::bad_page_size));
        CheckScan(b.scan, velko::kHexBufferBytes);
        if (b.refusal == velko::HexRefusal::none) {
            Require(!b.image.empty());
            Require(int64_t(b.image.size()) == b.size);
            Require(b.size % pagesize == 0 && b.size <= velko::kMaxImageBytes);
            Require(b.size > b.scan.highest && b.scan.problem_count == 0 && b.scan.end_record);
        } else {
            Require(b.image.empty());
        }
    }
    return 0;
}
