#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "flash/stk500.h"

namespace velko {

// The ATmega328P of the Nano: signature 1E 95 0F, 32 KiB flash in 128-byte pages.
constexpr StkSignature kAtmega328pSignature{0x1E, 0x95, 0x0F};
constexpr int64_t kAtmega328pFlashBytes = 32768;
constexpr int64_t kAtmega328pPageBytes = 128;

// The flash size SET_DEVICE announces, whatever chip answers: beyond it the
// bootloader's page address wraps, and the pages fold onto the first ones.
constexpr int64_t kAnnouncedFlashBytes =
    int64_t(stk::kDeviceParameters[16]) << 24 | int64_t(stk::kDeviceParameters[17]) << 16 |
    int64_t(stk::kDeviceParameters[18]) << 8 | int64_t(stk::kDeviceParameters[19]);
// Every Nano and Uno bootloader lives in the last 512 bytes: an image that
// reaches them overwrites the bootloader (or, with the boot section locked,
// is silently not written there).
constexpr int64_t kBootloaderStart = kAnnouncedFlashBytes - 512;
// Older Nanos carry a 2 KiB bootloader, which starts here.
constexpr int64_t kOldBootloaderStart = kAnnouncedFlashBytes - 2048;

struct DeviceGeometry {
    int64_t flash_bytes = 0;
    int64_t page_bytes = 0;
};

bool SameSignature(const StkSignature& a, const StkSignature& b);

// Flash and page size of the device behind a standard bootloader whose
// signature is known; nothing for the extended bootloader or an unknown chip,
// whose page size comes from the settings.
std::optional<DeviceGeometry> KnownDevice(const StkSignature& sig, int64_t extended_mode);

// Empty when an image of 'image_bytes' whose data ends at 'highest' can be
// written to any board this uploader serves; otherwise the system message
// that refuses it before the board is touched.
QString CheckImageForBoard(int64_t image_bytes, int64_t highest);
// True when the image's data reaches where the older 2 KiB bootloader lives.
bool ReachesOldBootloader(int64_t highest);

// Empty when pages of 'pagesize' fit the device that answered; otherwise
// the system message that refuses the upload before its first page.
QString CheckImageForDevice(const StkSignature& sig, int64_t extended_mode, int64_t pagesize);

}  // namespace velko
