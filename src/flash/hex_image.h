// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

#include "flash/flash_pieces.h"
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

// What an upload's load of a HEX text found: the image, or the message that
// refuses it, with the lines an upload writes on the way.
struct [[nodiscard]] HexImageLoad {
    FlashImage image;     // empty when refused
    int64_t highest = 0;  // the highest address the file fills
    QStringList lines;    // the progress lines, in order
    QString error;        // the refusal, written after the lines; empty when loaded
    bool ok() const { return error.isEmpty(); }
};

// The flash image of the Intel HEX text 'bytes' in pages of 'pagesize'.
// Writes nothing: the lines and any refusal are in what it returns.
HexImageLoad LoadHexImage(std::span<const uint8_t> bytes, int64_t pagesize);

// The upload's load of the file at 'path': the page size checked, the file
// read, then LoadHexImage of its content.
HexImageLoad LoadHexImageFile(const QString& path, int64_t pagesize);

// Writes the load's lines to 'out', then its refusal with one error beep;
// true when the image is loaded.
bool ReportHexLoad(FlashOutput& out, const HexImageLoad& load);

}  // namespace velko
