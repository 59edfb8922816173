// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace velko {

// Display form: CR, LF and 32..126 as they are, every other byte as "[" + upper-case hex
// without leading zeros + "]".
QString ReceiveText(std::span<const uint8_t> bytes);
// Appends the display form of 'bytes' to 'out' (Latin-1 bytes, which are all ASCII here).
void AppendDisplayForm(std::span<const uint8_t> bytes, QByteArray& out);
// Raw form: one character per byte, code = byte value.
QString RawText(std::span<const uint8_t> bytes);

}  // namespace velko
