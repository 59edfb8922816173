// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace velko::board {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of one record line without the leading colon; false when the line
// is not an even run of hex digits.
bool DecodeLine(const std::string& line, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if ((line.size() - 1) % 2 != 0) return false;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
        int hi = HexDigit(line[i]);
        int lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

LoadResult Refuse(int line_no, const std::string& why) {
    LoadResult r;
    r.error = "line " + std::to_string(line_no) + ": " + why;
    return r;
}

}  // namespace

LoadResult LoadHexText(const std::string& text, std::span<uint8_t> flash) {
    // Parse into a copy first so a refused file leaves the flash untouched.
    std::vector<uint8_t> staged(flash.begin(), flash.end());
    LoadResult result;
    result.lowest = UINT32_MAX;
    uint32_t base = 0;
    bool seen_data = false;
    bool seen_end = false;
    std::istringstream in(text);
    std::string line;
    std::vector<uint8_t> rec;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (seen_end) break;
        if (line[0] != ':') return Refuse(line_no, "no record mark");
        if (!DecodeLine(line, rec) || rec.size() < 5) return Refuse(line_no, "malformed record");
        size_t count = rec[0];
        if (rec.size() != count + 5) return Refuse(line_no, "length does not match");
        uint8_t sum = 0;
        for (uint8_t b : rec) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) return Refuse(line_no, "bad checksum");
        uint32_t offset = (rec[1] << 8) | rec[2];
        const uint8_t* data = rec.data() + 4;
        switch (rec[3]) {
            case 0x00: {
                uint32_t addr = base + offset;
                if (addr + count > staged.size()) return Refuse(line_no, "data beyond the flash");
                std::memcpy(staged.data() + addr, data, count);
                if (count > 0) {
                    seen_data = true;
                    result.lowest = std::min(result.lowest, addr);
                    result.highest = std::max(result.highest, addr + static_cast<uint32_t>(count));
                }
                break;
            }
            case 0x01:
                seen_end = true;
                break;
            case 0x02:
                if (count != 2) return Refuse(line_no, "bad segment record");
                base = ((data[0] << 8) | data[1]) << 4;
                break;
            case 0x04:
                if (count != 2) return Refuse(line_no, "bad linear address record");
                base = static_cast<uint32_t>((data[0] << 8) | data[1]) << 16;
                break;
            case 0x03:
            case 0x05:
                break;  // start addresses mean nothing to a flash image
            default:
                return Refuse(line_no, "unknown record type");
        }
    }
    if (!seen_data) return Refuse(line_no, "no data records");
    std::copy(staged.begin(), staged.end(), flash.begin());
    result.ok = true;
    return result;
}

LoadResult LoadHexFile(const std::string& path, std::span<uint8_t> flash) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LoadResult r;
        r.error = path + ": " + std::strerror(errno);
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LoadResult r = LoadHexText(text.str(), flash);
    if (!r.ok) r.error = path + ": " + r.error;
    return r;
}

std::string FormatHex(std::span<const uint8_t> flash) {
    std::string out;
    char buf[64];
    auto record = [&](uint8_t type, uint16_t offset, const uint8_t* data, size_t n) {
        uint8_t sum = static_cast<uint8_t>(n + (offset >> 8) + (offset & 0xFF) + type);
        std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(n), offset, type);
        out += buf;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", data[i]);
            out += buf;
            sum = static_cast<uint8_t>(sum + data[i]);
        }
        std::snprintf(buf, sizeof buf, "%02X\n", static_cast<uint8_t>(-sum));
        out += buf;
    };
    uint32_t upper = 0;
    for (size_t addr = 0; addr < flash.size(); addr += 16) {
        if ((addr >> 16) != upper) {
            upper = static_cast<uint32_t>(addr >> 16);
            const uint8_t ext[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
            record(0x04, 0, ext, 2);
        }
        size_t n = std::min<size_t>(16, flash.size() - addr);
        record(0x00, static_cast<uint16_t>(addr & 0xFFFF), flash.data() + addr, n);
    }
    record(0x01, 0, nullptr, 0);
    return out;
}

std::string WriteFlashDump(const std::string& path, std::span<const uint8_t> flash) {
    const bool as_hex = path.size() >= 4 && path.compare(path.size() - 4, 4, ".hex") == 0;
    std::string hex;
    std::span<const uint8_t> bytes = flash;
    if (as_hex) {
        hex = FormatHex(flash);
        bytes = std::span(reinterpret_cast<const uint8_t*>(hex.data()), hex.size());
    }
    const std::string tmp = path + ".part";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return tmp + ": " + std::strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string err = tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return err;
    }
    return {};
}

}  // namespace velko::board
