// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/display_form.h"

#include <array>

namespace velko {

namespace {

struct Form {
    char text[5];
    uint8_t len;
};

constexpr std::array<Form, 256> MakeTable() {
    std::array<Form, 256> t{};
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        Form f{};
        if (b == 10 || b == 13 || (b >= 32 && b <= 126)) {
            f.text[0] = char(b);
            f.len = 1;
        } else if (b < 16) {
            f.text[0] = '[';
            f.text[1] = kHex[b];
            f.text[2] = ']';
            f.len = 3;
        } else {
            f.text[0] = '[';
            f.text[1] = kHex[b >> 4];
            f.text[2] = kHex[b & 15];
            f.text[3] = ']';
            f.len = 4;
        }
        t[size_t(b)] = f;
    }
    return t;
}

constexpr auto kTable = MakeTable();

}  // namespace

void AppendDisplayForm(std::span<const uint8_t> bytes, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bytes.size()) * 4);
    char* p = out.data() + start;
    for (uint8_t b : bytes) {
        const Form& f = kTable[b];
        for (int i = 0; i < 4; ++i) p[i] = f.text[i];  // fixed width copy, length decides
        p += f.len;
    }
    out.resize(p - out.data());
}

QString ReceiveText(std::span<const uint8_t> bytes) {
    QByteArray out;
    AppendDisplayForm(bytes, out);
    return QString::fromLatin1(out);
}

QString RawText(std::span<const uint8_t> bytes) {
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               qsizetype(bytes.size()));
}

}  // namespace velko
