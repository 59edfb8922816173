// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing the board's flash contents: Intel HEX images in, raw or
// Intel HEX dumps out.

#include <cstdint>
#include <span>
#include <string>

namespace velko::board {

struct LoadResult {
    bool ok = false;
    std::string error;    // why the file was refused
    uint32_t lowest = 0;  // first and one past the last byte address written
    uint32_t highest = 0;
};

// Lays the data records of Intel HEX text over 'flash' (bytes not named stay as
// they are). Extended segment and linear address records are honoured; start
// address records are ignored. Any byte beyond the flash, a bad checksum or a
// malformed line refuses the whole text and leaves 'flash' unchanged.
LoadResult LoadHexText(const std::string& text, std::span<uint8_t> flash);
LoadResult LoadHexFile(const std::string& path, std::span<uint8_t> flash);

// Intel HEX for 'flash': 16 data bytes a line, with an extended linear address
// record whenever the upper 16 bits change, and the end-of-file record.
std::string FormatHex(std::span<const uint8_t> flash);

// Writes the dump next to 'path' and renames it into place, so a reader never
// sees half a file. A path ending in ".hex" gets Intel HEX, anything else the
// raw bytes. Returns an empty string on success, else the error text.
std::string WriteFlashDump(const std::string& path, std::span<const uint8_t> flash);

}  // namespace velko::board
