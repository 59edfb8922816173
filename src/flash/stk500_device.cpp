// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/stk500_device.h"

#include "app/number_text.h"

namespace velko {

bool SameSignature(const StkSignature& a, const StkSignature& b) {
    return a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
}

QString CheckImageForBoard(int64_t image_bytes, int64_t highest) {
    if (image_bytes > kAnnouncedFlashBytes) {
        return QStringLiteral("ERROR: Image of ") + QString::number(image_bytes) +
               QStringLiteral(" bytes exceeds the flash of ") +
               QString::number(kAnnouncedFlashBytes) + QStringLiteral(" bytes!");
    }
    if (highest >= kBootloaderStart) {
        return QStringLiteral("ERROR: HEX data up to $") + Hex(highest) +
               QStringLiteral(" overwrites the bootloader: max ") +
               QString::number(kBootloaderStart) + QStringLiteral(" bytes (up to $") +
               Hex(kBootloaderStart - 1) + QStringLiteral(")!");
    }
    return {};
}

bool ReachesOldBootloader(int64_t highest) {
    return highest >= kOldBootloaderStart && highest < kBootloaderStart;
}

}  // namespace velko
