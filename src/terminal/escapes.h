// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace velko {

// True when the first character of 'text' is 0-9, A-F or a-f (false when empty).
bool IsHexDigit(const QString& text);
// Every "[hh]" (two hex digits, either case) becomes the one character with
// that code; anything else is copied unchanged. Turns display text back into
// raw characters.
QString DecodeHexEscapes(const QString& text);
// The bytes 'text' sends with escapes on: every "[hh]" is that one byte,
// everything else goes out in the code page as typed (AnsiBytes).
QByteArray EscapedLineBytes(const QString& text);

}  // namespace velko
