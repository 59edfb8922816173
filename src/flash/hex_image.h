#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "app/app.h"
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

// Reads the HEX file at 'path' into a FlashImage of app.s.pagesize pages,
// writing its progress as system messages. Any failure is reported once,
// with the error beep, and gives an empty image, so nothing is flashed.
// 'highest' (if given) receives the highest address the file fills.
FlashImage LoadHexImage(App& app, const QString& path, int64_t* highest = nullptr);

}  // namespace velko
