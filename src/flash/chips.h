// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>

#include "flash/stk500.h"

namespace velko {

// A chip the boards Velko serves carry, as its signature names it.
struct Chip {
    const char* name;
    StkSignature signature;
    int64_t flash_bytes;
    int64_t page_bytes;
};

// The flash size SET_DEVICE announces to every bootloader (its last four
// parameter bytes): the limit when the signature names no chip of the table.
int64_t AnnouncedFlashBytes();

std::span<const Chip> KnownChips();
// The table's chip with signature 'sig'; nullptr for any other.
const Chip* FindChip(const StkSignature& sig);

// "STK: ATmega328P, 32768 bytes flash, 128-byte pages"
QString ChipLine(const Chip& chip);
// The line after the signature line: the chip's line, or for a signature the
// table does not know, the warning that the announced flash is the limit.
QString SignatureChipLine(const StkSignature& sig);

// Where the bootloader's boot section starts on 'chip'; for nullptr (an
// unknown chip), below the announced flash, as on the Nano.
int64_t BootloaderStart(const Chip* chip);
// Where the bootloader that answered starts, judged from 'flash', the whole
// flash of 'chip' (nullptr: the announced flash) as it was read: the 512-byte
// section when it holds anything; else the older 2 KiB section when its first
// word holds code; else the 512-byte section all the same.
int64_t BootloaderStartIn(const Chip* chip, std::span<const uint8_t> flash);

struct ChipCheck {
    bool ok = true;
    QString message;  // the refusal when not ok; empty otherwise
};

// Whether an image of 'image_bytes' in pages of 'pagesize', its data ending
// at byte address 'highest', fits 'chip': its page size, its flash, and below
// the bootloader at the top of that flash. For nullptr (an unknown chip) only
// the announced flash size is checked: its page size is not known.
ChipCheck CheckImageForChip(const Chip* chip, int64_t image_bytes, int64_t highest,
                            int64_t pagesize);

}  // namespace velko
