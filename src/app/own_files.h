// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// The program's own files, named without a folder: they live in the folder it
// runs from. A log, an export or a flash backup must never be one of them.
constexpr char kSettingsFile[] = "velko.tpx";
inline const QString kBufferFileName = QStringLiteral("velkobuff.tpx");
inline const QString kHistoryFileName = QStringLiteral("velko_fifo.tpx");
// The command sequences: the user writes it, Velko only reads it.
inline const QString kMacroFileName = QStringLiteral("velko_macros.tpx");

}  // namespace velko
