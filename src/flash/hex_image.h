// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "app/app.h"
#include "flash/hex_file.h"
#include "flash/hex_records.h"

namespace velko {

// The firmware image from flash address 0: a whole number of pages, 0xFF
// where the file says nothing. Empty means the load failed. The flash
// procedure keeps it for one upload; nothing else stores it.
using FlashImage = std::vector<uint8_t>;

// "bad checksum", "too short", ...
QString HexIssueText(HexIssue issue);
// "HEX line 12: bad checksum"
QString HexLineProblemText(const HexLineProblem& problem);

// What reading a HEX file for an upload found, step by step: the page size
// checked, the file read, its records built into the image.
struct [[nodiscard]] HexLoad {
    bool page_size_ok = false;
    bool read = false;                             // the file was read (then build is set)
    HexFileError file_error = HexFileError::none;  // why it was not
    HexImageBuild build;                           // the records, the image or its refusal
    bool ok() const { return read && build.refusal == HexRefusal::none; }
};

// The HEX file at 'path' as a FlashImage of 'pagesize' pages; says what
// went wrong and writes no message.
HexLoad LoadHexFile(const QString& path, int64_t pagesize);

// The upload's load: LoadHexFile for app.s.pagesize, its progress written as
// system messages. Any failure is reported once, with the error beep, and
// gives an empty image, so nothing is flashed. 'highest' (if given) receives
// the highest address the file fills.
FlashImage LoadHexImage(App& app, const QString& path, int64_t* highest = nullptr);

}  // namespace velko
