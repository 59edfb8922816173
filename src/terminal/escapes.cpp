// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/escapes.h"

#include "serial/serial_ops.h"

namespace velko {

namespace {

bool IsHexChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u <= '9') return u - '0';
    if (u <= 'F') return u - 'A' + 10;
    return u - 'a' + 10;
}

// "[hh]" at i.
bool EscapeAt(const QString& text, qsizetype i) {
    return text[i] == u'[' && i + 3 < text.size() && text[i + 3] == u']' &&
           IsHexChar(text[i + 1]) && IsHexChar(text[i + 2]);
}

}  // namespace

bool IsHexDigit(const QString& text) {
    return !text.isEmpty() && IsHexChar(text.front());
}

QString DecodeHexEscapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (EscapeAt(text, i)) {
            out.append(QChar(char16_t(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]))));
            i += 4;
        } else {
            out.append(text[i]);
            ++i;
        }
    }
    return out;
}

QByteArray EscapedLineBytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype plain = 0;  // start of the text not yet converted
    for (qsizetype i = 0; i < n;) {
        if (!EscapeAt(text, i)) {
            ++i;
            continue;
        }
        out += AnsiBytes(text.sliced(plain, i - plain));
        out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 4;
        plain = i;
    }
    out += AnsiBytes(text.sliced(plain));
    return out;
}

}  // namespace velko
