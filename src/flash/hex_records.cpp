// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/hex_records.h"

#include <algorithm>

namespace velko {

namespace {

constexpr int kTypeData = 0x00;
constexpr int kTypeEnd = 0x01;
constexpr int kTypeSegment = 0x02;
constexpr int kTypeLinear = 0x04;
constexpr int kTypeLast = 0x05;  // start linear address: the highest type the format defines

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A field by 1-based character position: reads hex digits until 'width' are
// taken, the line ends or a non-digit comes; nothing readable gives 0.
int64_t Field(std::span<const uint8_t> line, int64_t pos, int width) {
    int64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int64_t idx = pos - 1 + i;
        if (idx >= int64_t(line.size())) break;
        const int d = HexDigit(line[size_t(idx)]);
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

bool Blank(std::span<const uint8_t> line) {
    return std::all_of(line.begin(), line.end(), [](uint8_t c) { return c == ' ' || c == '\t'; });
}

std::span<const uint8_t> StripBlanks(std::span<const uint8_t> line) {
    size_t b = 0;
    size_t e = line.size();
    while (b < e && line[b] == ' ') ++b;
    while (e > b && line[e - 1] == ' ') --e;
    return line.subspan(b, e - b);
}

// The strict format of a record line that starts with ':'; none when sound.
// White space after the record changes none of its fields, so an editor's
// trailing tab is no fault; a tab before the colon still is.
bool RecordIssue(std::span<const uint8_t> line, int64_t count, int64_t type, HexIssue* issue) {
    const int64_t need = 11 + 2 * count;  // colon, count, address, type, data, checksum
    int64_t len = int64_t(line.size());
    while (len > need && (line[size_t(len - 1)] == ' ' || line[size_t(len - 1)] == '\t')) --len;
    for (int64_t i = 1; i < std::min(len, need); ++i) {
        if (HexDigit(line[size_t(i)]) < 0) {
            *issue = HexIssue::bad_digit;
            return true;
        }
    }
    if (len < need) {
        *issue = HexIssue::too_short;
        return true;
    }
    if (len > need) {
        *issue = HexIssue::too_long;
        return true;
    }
    int64_t sum = 0;
    for (int64_t i = 0; i < count + 5; ++i) sum += Field(line, 2 + 2 * i, 2);
    if ((sum & 0xFF) != 0) {
        *issue = HexIssue::bad_checksum;
        return true;
    }
    if ((type == kTypeSegment || type == kTypeLinear) && count != 2) {
        *issue = HexIssue::bad_count;
        return true;
    }
    if (type > kTypeLast) {
        *issue = HexIssue::bad_type;
        return true;
    }
    return false;
}

struct Parser {
    std::span<uint8_t> buffer;
    HexScan scan;
    int64_t segment_base = 0;
    int64_t linear_base = 0;

    void Problem(int64_t line, HexIssue issue, int64_t type) {
        ++scan.problem_count;
        if (scan.problems.size() < size_t(kMaxHexProblemsKept)) {
            scan.problems.push_back({line, issue, type});
        }
    }

    void Store(int64_t t, uint8_t value) {
        scan.top = std::max(scan.top, t);
        if (t >= int64_t(buffer.size())) {
            ++scan.dropped;
            return;
        }
        buffer[size_t(t)] = value;
        ++scan.stored;
        scan.highest = std::max(scan.highest, t);
        scan.lowest = std::min(scan.lowest, t);
    }

    // One line; false once the end-of-file record was read.
    bool Line(int64_t number, std::span<const uint8_t> raw) {
        const auto line = StripBlanks(raw);
        if (Blank(line)) return true;
        if (line[0] != ':') {
            // A line with no colon at all is no record (a comment, a note) and
            // is skipped; one whose colon comes later, after a tab say, holds a
            // record that skipping would lose without a word.
            if (std::find(line.begin(), line.end(), ':') != line.end()) {
                Problem(number, HexIssue::not_a_record, 0);
            }
            return true;
        }
        const int64_t count = Field(line, 2, 2);
        const int64_t address = Field(line, 4, 4);
        const int64_t type = Field(line, 8, 2);
        HexIssue issue;
        if (RecordIssue(line, count, type, &issue)) Problem(number, issue, type);
        switch (type) {
            case kTypeData: {
                ++scan.data_records;
                const int64_t target = linear_base + segment_base + address;
                for (int64_t k = 0; k < count; ++k) {
                    Store(target + k, uint8_t(Field(line, 10 + 2 * k, 2)));
                }
                return true;
            }
            case kTypeEnd:
                scan.end_record = true;
                return false;
            case kTypeSegment:
                segment_base = Field(line, 10, 4) * 16;
                return true;
            case kTypeLinear:
                linear_base = Field(line, 10, 4) * 65536;
                return true;
            default:
                return true;  // start addresses and unknown types place nothing
        }
    }
};

}  // namespace

HexScan ScanHexRecords(std::span<const uint8_t> text, std::span<uint8_t> buffer) {
    std::fill(buffer.begin(), buffer.end(), uint8_t(0xFF));
    Parser p{buffer, {}};
    p.scan.lowest = int64_t(buffer.size());
    static constexpr uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
    if (text.size() >= 3 && std::equal(kBom, kBom + 3, text.begin())) text = text.subspan(3);

    size_t start = 0;
    int64_t number = 1;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (!p.Line(number, text.subspan(start, end - start))) break;
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
        ++number;
    }
    return std::move(p.scan);
}

bool IsValidPageSize(int64_t pagesize) {
    return pagesize >= 64 && pagesize <= 512 && (pagesize & (pagesize - 1)) == 0;
}

int64_t RoundUpToPages(int64_t highest, int64_t pagesize) {
    const int64_t size = highest + 1;
    if (size % pagesize == 0) return size;
    return (size / pagesize + 1) * pagesize;
}

HexImageBuild BuildFlashImage(std::span<const uint8_t> text, int64_t pagesize) {
    HexImageBuild b;
    if (!IsValidPageSize(pagesize)) {
        b.refusal = HexRefusal::bad_page_size;
        return b;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(kHexBufferBytes));
    b.scan = ScanHexRecords(text, buffer);
    const HexScan& s = b.scan;
    if (s.problem_count > 0) {
        b.refusal = HexRefusal::line_problem;
        return b;
    }
    if (!s.end_record) {
        b.refusal = HexRefusal::no_end_record;
        return b;
    }
    if (s.stored == 0 && s.dropped == 0) {
        b.refusal = HexRefusal::no_data;
        return b;
    }
    // 'top' also counts bytes beyond the buffer, which no upload could reach either.
    b.size = RoundUpToPages(s.top, pagesize);
    if (b.size > kMaxImageBytes) {
        b.refusal = HexRefusal::too_large;
        return b;
    }
    b.image.assign(buffer.begin(), buffer.begin() + b.size);
    return b;
}

}  // namespace velko
