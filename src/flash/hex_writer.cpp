// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/hex_writer.h"

#include <algorithm>

namespace velko {

namespace {

constexpr int64_t kRecordBytes = 16;
constexpr int64_t kBlockBytes = 65536;  // what a record's 16-bit address reaches
constexpr uint8_t kData = 0x00, kEndOfFile = 0x01, kExtendedLinear = 0x04;

void AppendHexByte(QByteArray& out, uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
}

void AppendRecord(QByteArray& out, uint16_t address, uint8_t type, std::span<const uint8_t> data) {
    out += ':';
    uint8_t sum = 0;
    const auto put = [&](uint8_t b) {
        AppendHexByte(out, b);
        sum = uint8_t(sum + b);
    };
    put(uint8_t(data.size()));
    put(uint8_t(address >> 8));
    put(uint8_t(address));
    put(type);
    for (uint8_t b : data) put(b);
    AppendHexByte(out, uint8_t(-sum));
    out += "\r\n";
}

}  // namespace

int64_t DumpLength(std::span<const uint8_t> image, int64_t pagesize) {
    const auto last =
        std::find_if(image.rbegin(), image.rend(), [](uint8_t b) { return b != 0xFF; });
    if (last == image.rend()) return 0;
    const int64_t highest = int64_t(image.rend() - last) - 1;
    const int64_t page = std::max<int64_t>(1, pagesize);
    return std::min(int64_t(image.size()), (highest / page + 1) * page);
}

QByteArray FlashHexText(std::span<const uint8_t> image, int64_t pagesize) {
    const int64_t length = DumpLength(image, pagesize);
    QByteArray out;
    out.reserve(qsizetype(length / kRecordBytes * 45 + 64));
    for (int64_t a = 0; a < length; a += kRecordBytes) {
        if (a % kBlockBytes == 0 && a > 0) {
            const auto block = uint16_t(a / kBlockBytes);
            const uint8_t upper[2] = {uint8_t(block >> 8), uint8_t(block)};
            AppendRecord(out, 0, kExtendedLinear, upper);
        }
        const int64_t n = std::min(kRecordBytes, length - a);
        AppendRecord(out, uint16_t(a % kBlockBytes), kData, image.subspan(size_t(a), size_t(n)));
    }
    AppendRecord(out, 0, kEndOfFile, {});
    return out;
}

}  // namespace velko
