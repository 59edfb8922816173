// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "flash/stk500.h"

namespace velko {

// The flash size SET_DEVICE announces, whatever chip answers: beyond it the
// bootloader's page address wraps, and the pages fold onto the first ones.
constexpr int64_t kAnnouncedFlashBytes =
    int64_t(stk::kDeviceParameters[16]) << 24 | int64_t(stk::kDeviceParameters[17]) << 16 |
    int64_t(stk::kDeviceParameters[18]) << 8 | int64_t(stk::kDeviceParameters[19]);
// Every Nano and Uno bootloader lives in the last 512 bytes of the flash, on
// the 168s as on the 328P: an image that reaches them overwrites the
// bootloader (or, with the boot section locked, is silently not written there).
constexpr int64_t kBootSectionBytes = 512;
constexpr int64_t kBootloaderStart = kAnnouncedFlashBytes - kBootSectionBytes;
// Older Nanos carry a 2 KiB bootloader (high fuse 0xDA), which starts here.
constexpr int64_t kOldBootSectionBytes = 2048;
constexpr int64_t kOldBootloaderStart = kAnnouncedFlashBytes - kOldBootSectionBytes;

bool SameSignature(const StkSignature& a, const StkSignature& b);

// Empty when an image of 'image_bytes' whose data ends at 'highest' can be
// written to any board this uploader serves; otherwise the system message
// that refuses it before the board is touched.
QString CheckImageForBoard(int64_t image_bytes, int64_t highest);
// True when the image's data reaches where the older 2 KiB bootloader lives.
bool ReachesOldBootloader(int64_t highest);

}  // namespace velko
