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

struct DeviceGeometry {
    int64_t flash_bytes = 0;
    int64_t page_bytes = 0;
};

bool SameSignature(const StkSignature& a, const StkSignature& b);

// Flash and page size of the device behind a standard bootloader whose
// signature is known; nothing for the extended bootloader or an unknown chip,
// whose page size comes from the settings.
std::optional<DeviceGeometry> KnownDevice(const StkSignature& sig, int64_t extended_mode);

// Empty when an image of 'image_bytes' in pages of 'pagesize' fits the device;
// otherwise the system message that refuses the upload before its first page.
QString CheckImageForDevice(const StkSignature& sig, int64_t extended_mode, int64_t image_bytes,
                            int64_t pagesize);

}  // namespace velko
