// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

namespace velko {

// Bytes of 'image' (flash from address 0) a dump keeps: up to the end of the
// last page of 'pagesize' bytes that holds a byte other than 0xFF, so erased
// pages above the program are left out. 0 for an image that is all 0xFF.
int64_t DumpLength(std::span<const uint8_t> image, int64_t pagesize);

// Intel HEX text of the first DumpLength bytes of 'image': data records of 16
// bytes, an extended linear address record where a 64 KiB block begins above
// the first, the end-of-file record; every line ends with CR LF. 0xFF runs
// inside the kept pages are written as they are, so the file loads back to
// exactly what the flash held.
QByteArray FlashHexText(std::span<const uint8_t> image, int64_t pagesize);

}  // namespace velko
