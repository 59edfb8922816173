#include "flash/stk500_device.h"

namespace velko {

bool SameSignature(const StkSignature& a, const StkSignature& b) {
    return a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
}

std::optional<DeviceGeometry> KnownDevice(const StkSignature& sig, int64_t extended_mode) {
    if (extended_mode != 0) return std::nullopt;
    if (SameSignature(sig, kAtmega328pSignature))
        return DeviceGeometry{kAtmega328pFlashBytes, kAtmega328pPageBytes};
    return std::nullopt;
}

QString CheckImageForDevice(const StkSignature& sig, int64_t extended_mode, int64_t image_bytes,
                            int64_t pagesize) {
    const auto device = KnownDevice(sig, extended_mode);
    if (!device) return {};
    if (pagesize != device->page_bytes)
        return "ERROR: PageSize=" + QString::number(pagesize) +
               " does not match the device's page size " + QString::number(device->page_bytes) +
               "!";
    if (image_bytes > device->flash_bytes)
        return "ERROR: Image of " + QString::number(image_bytes) + " bytes exceeds the flash of " +
               QString::number(device->flash_bytes) + " bytes!";
    return {};
}

}  // namespace velko
