// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/stk500_device.h"

#include "app/number_text.h"

namespace velko {

bool SameSignature(const StkSignature& a, const StkSignature& b) {
    return a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
}

QString CheckImageForBoard(int64_t image_bytes, int64_t highest) {
    if (image_bytes > kAnnouncedFlashBytes) {
        return "ERROR: Image of " + QString::number(image_bytes) + " bytes exceeds the flash of " +
               QString::number(kAnnouncedFlashBytes) + " bytes!";
    }
    if (highest >= kBootloaderStart) {
        return "ERROR: HEX data up to $" + Hex(highest) + " overwrites the bootloader: max " +
               QString::number(kBootloaderStart) + " bytes (up to $" + Hex(kBootloaderStart - 1) +
               ")!";
    }
    return {};
}

bool ReachesOldBootloader(int64_t highest) {
    return highest >= kOldBootloaderStart && highest < kBootloaderStart;
}

}  // namespace velko
