// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Intel HEX records over plain bytes: no files, no messages, no Qt, so the
// uploader (which refuses a damaged file) and the Show-HEX view (which only
// warns) read files by the same rules, and a fuzzer can drive it directly.

#include <cstdint>
#include <span>
#include <vector>

namespace velko {

// Working buffer of one load: addresses 0 to 0x7FFFF.
constexpr int64_t kHexBufferBytes = 524288;
// LOAD_ADDRESS carries a 16-bit word address, so 64 Ki words = 128 KiB is all
// an upload can reach.
constexpr int64_t kMaxImageBytes = 131072;
constexpr int kMaxHexProblemsKept = 100;

// What is wrong with one line that comes before the end-of-file record.
enum class HexIssue {
    not_a_record,  // a ':' that does not start the line (a tab indent): a record out of place
    bad_digit,     // a character inside the record that is not a hex digit
    too_short,     // ends before its data bytes and checksum
    too_long,      // characters after the checksum (two records run together)
    bad_checksum,
    bad_count,  // a type 02 or 04 record whose byte count is not 2
    bad_type,   // a record type other than 00 to 05
};

struct HexLineProblem {
    int64_t line = 0;  // 1-based
    HexIssue issue = HexIssue::not_a_record;
    int64_t type = 0;  // the record type, for bad_type
};

// What one pass over a file found. Every field follows the lenient record
// rules; 'problems' lists where the file breaks the strict format.
struct HexScan {
    int64_t highest = 0;               // highest buffer address stored, 0 when none
    int64_t lowest = kHexBufferBytes;  // lowest buffer address stored, buffer size when none
    int64_t stored = 0;                // data bytes stored in the buffer
    int64_t dropped = 0;               // data bytes addressed beyond the buffer
    int64_t top = -1;                  // highest address any data byte named, -1 when none
    int64_t data_records = 0;
    bool end_record = false;
    int64_t problem_count = 0;             // all of them
    std::vector<HexLineProblem> problems;  // the first kMaxHexProblemsKept
};

// Fills 'buffer' with 0xFF and stores the data records of 'text' in it; a
// byte addressed at or beyond buffer.size() is dropped and counted. Reading
// stops after the first end-of-file record. A line without a ':' is skipped;
// a UTF-8 byte-order mark at the start is ignored.
HexScan ScanHexRecords(std::span<const uint8_t> text, std::span<uint8_t> buffer);

enum class HexRefusal {
    none,
    bad_page_size,  // not a power of two from 64 to 512
    line_problem,   // see scan.problems.front()
    no_end_record,  // the file is truncated
    no_data,        // not one data byte, so the upload would only erase a page
    too_large,      // longer than kMaxImageBytes, or data beyond the buffer
};

struct HexImageBuild {
    HexRefusal refusal = HexRefusal::none;
    HexScan scan;
    int64_t size = 0;            // image length, also when too_large
    std::vector<uint8_t> image;  // empty unless refusal is none
};

// Page sizes an upload accepts: the ones the device families use.
bool IsValidPageSize(int64_t pagesize);
// (highest + 1) raised to the next multiple of pagesize.
int64_t RoundUpToPages(int64_t highest, int64_t pagesize);
// The flash image of 'text': from address 0 up to the last data byte, raised
// to whole pages, 0xFF where the file says nothing. Refuses anything that
// would make an upload write a wrong image.
HexImageBuild BuildFlashImage(std::span<const uint8_t> text, int64_t pagesize);

}  // namespace velko
