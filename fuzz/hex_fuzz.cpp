// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the HEX record parser and the image builder, and
// reads the records a second time here, written apart from the parser, so
// that each reading checks the other: the bytes stored, the counts, and
// whether the image is built or refused. Any crash, sanitizer report or
// broken promise below aborts the run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "flash/hex_records.h"

namespace {

void Require(bool ok, const char* promise) {
    if (ok) return;
    std::fprintf(stderr, "--- broken: %s\n", promise);
    std::abort();
}

// The records as the rules read them, into a memory of the given size.
struct Reading {
    std::vector<uint8_t> memory;
    int64_t stored = 0;
    int64_t dropped = 0;
    int64_t lowest = 0;
    int64_t highest = 0;
    int64_t top = -1;
    int64_t data_records = 0;
    bool end = false;
    bool strict = true;  // every record line well formed, no record out of place
};

constexpr std::string_view kDigits = "0123456789abcdef";

int64_t DigitValue(char c) {
    if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    const size_t at = kDigits.find(c);
    return at == std::string_view::npos ? -1 : int64_t(at);
}

// Up to 'width' hex digits from index 'at' on: reading stops at the line's
// end or at the first other character, and nothing read gives 0.
int64_t Number(std::string_view line, size_t at, size_t width) {
    int64_t value = 0;
    for (size_t i = at; i < at + width && i < line.size() && DigitValue(line[i]) >= 0; ++i)
        value = value * 16 + DigitValue(line[i]);
    return value;
}

// A record line by the strict format: every character a digit up to the
// checksum, nothing but blanks and tabs after it, a checksum that fits, a known type,
// and two data bytes for the address records.
bool WellFormed(std::string_view line, int64_t count, int64_t type) {
    while (!line.empty() && (line.back() == '\t' || line.back() == ' ')) line.remove_suffix(1);
    if (line.size() != size_t(11 + 2 * count)) return false;
    int64_t sum = 0;
    for (size_t i = 1; i < line.size(); i += 2) {
        if (DigitValue(line[i]) < 0 || DigitValue(line[i + 1]) < 0) return false;
        sum += Number(line, i, 2);
    }
    if (sum % 256 != 0 || type > 5) return false;
    return (type != 2 && type != 4) || count == 2;
}

Reading ReadRecords(std::span<const uint8_t> bytes, size_t memory_size) {
    Reading r;
    r.memory.assign(memory_size, 0xFF);
    r.lowest = int64_t(memory_size);
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    int64_t segment = 0, linear = 0;
    while (!rest.empty() && !r.end) {
        const size_t cut = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, cut);
        if (cut == std::string_view::npos)
            rest = {};
        else
            rest.remove_prefix(cut + (rest.substr(cut, 2) == "\r\n" ? 2 : 1));
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        if (line.empty() || line.front() != ':') {
            if (line.find(':') != std::string_view::npos) r.strict = false;
            continue;
        }
        const int64_t count = Number(line, 1, 2);
        const int64_t address = Number(line, 3, 4);
        const int64_t type = Number(line, 7, 2);
        if (!WellFormed(line, count, type)) r.strict = false;
        if (type == 0) {
            ++r.data_records;
            for (int64_t k = 0; k < count; ++k) {
                const int64_t at = linear + segment + address + k;
                r.top = std::max(r.top, at);
                if (at >= int64_t(memory_size)) {
                    ++r.dropped;
                    continue;
                }
                r.memory[size_t(at)] = uint8_t(Number(line, size_t(9 + 2 * k), 2));
                ++r.stored;
                r.lowest = std::min(r.lowest, at);
                r.highest = std::max(r.highest, at);
            }
        } else if (type == 1) {
            r.end = true;
        } else if (type == 2) {
            segment = Number(line, 9, 4) * 16;
        } else if (type == 4) {
            linear = Number(line, 9, 4) * 65536;
        }
    }
    return r;
}

// The scan says what the second reading found.
void CheckScan(const velko::HexScan& s, const Reading& r) {
    Require(s.stored == r.stored && s.dropped == r.dropped, "bytes stored and dropped");
    Require(s.lowest == r.lowest && s.highest == r.highest && s.top == r.top, "the range");
    Require(s.data_records == r.data_records, "data records counted");
    Require(s.end_record == r.end, "the end record seen");
    Require((s.problem_count == 0) == r.strict, "a problem for each line out of format");
    Require(s.problem_count >= int64_t(s.problems.size()), "problems counted");
    Require(s.problems.size() <= size_t(velko::kMaxHexProblemsKept), "problems kept");
    for (const auto& p : s.problems) Require(p.line >= 1, "problem lines from 1");
}

// Why the builder should refuse what the second reading found; none when
// the image can be built.
velko::HexRefusal ExpectedRefusal(const Reading& r, int64_t pagesize) {
    if (!velko::IsValidPageSize(pagesize)) return velko::HexRefusal::bad_page_size;
    if (!r.strict) return velko::HexRefusal::line_problem;
    if (!r.end) return velko::HexRefusal::no_end_record;
    if (r.stored == 0 && r.dropped == 0) return velko::HexRefusal::no_data;
    if ((r.top / pagesize + 1) * pagesize > velko::kMaxImageBytes)
        return velko::HexRefusal::too_large;
    return velko::HexRefusal::none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> text(data, size);

    // A small buffer, so that dropping bytes past its end is exercised too;
    // guard bytes on both sides show any write outside it.
    constexpr size_t kSmall = 256, kGuard = 16;
    std::vector<uint8_t> small(kSmall + 2 * kGuard, 0xA5);
    const std::span<uint8_t> inside = std::span<uint8_t>(small).subspan(kGuard, kSmall);
    const velko::HexScan s = velko::ScanHexRecords(text, inside);
    const Reading in_small = ReadRecords(text, kSmall);
    CheckScan(s, in_small);
    Require(std::equal(inside.begin(), inside.end(), in_small.memory.begin()),
            "every byte of the buffer as the records say");
    for (size_t i = 0; i < kGuard; ++i)
        Require(small[i] == 0xA5 && small[kGuard + kSmall + i] == 0xA5, "nothing written outside");

    // Every page size the settings allow, one per input; 100 is refused.
    constexpr int64_t kPageSizes[] = {64, 128, 256, 512, 100};
    const int64_t pagesize = kPageSizes[size % 5];
    const velko::HexImageBuild b = velko::BuildFlashImage(text, pagesize);
    const Reading whole = ReadRecords(text, size_t(velko::kHexBufferBytes));
    Require(b.refusal == ExpectedRefusal(whole, pagesize), "built or refused as the records say");
    if (b.refusal == velko::HexRefusal::bad_page_size) return 0;
    CheckScan(b.scan, whole);
    if (b.refusal == velko::HexRefusal::none) {
        Require(int64_t(b.image.size()) == b.size && b.size % pagesize == 0, "whole pages");
        Require(b.size > whole.top && b.size - pagesize <= whole.top, "up to the last data byte");
        Require(std::equal(b.image.begin(), b.image.end(), whole.memory.begin()),
                "every byte of the image as the records say");
    } else {
        Require(b.image.empty(), "no image when refused");
    }
    return 0;
}
