// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace velko {

// A HEX file for a 128 KiB flash is well under 1 MiB; anything this large is
// not firmware and would only stall the program while it is read.
constexpr int64_t kMaxHexFileBytes = int64_t{16} * 1024 * 1024;

enum class HexFileError {
    none,
    not_readable,  // missing, no permission, a directory
    not_regular,   // a FIFO or a device: reading it could wait forever
    too_large,     // over kMaxHexFileBytes
};

struct HexFileRead {
    HexFileError error = HexFileError::none;
    std::vector<uint8_t> bytes;
};

enum class HexPathKind {
    missing,      // nothing there, or a directory
    not_regular,  // a FIFO, a device, a socket
    regular,
};

// What 'path' names, looked at without opening it: opening a FIFO waits
// for a writer, and opening a serial device moves its DTR line.
HexPathKind HexPathKindOf(const QString& path);

// The whole content of the regular file at 'path'. Never blocks on a FIFO or
// a device and never opens one as a terminal.
HexFileRead ReadHexFile(const QString& path);

}  // namespace velko
