// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/chips.h"

#include <algorithm>
#include <array>

#include "app/number_text.h"
#include "flash/stk500_device.h"

namespace velko {

namespace {

constexpr std::array<Chip, 5> kChips{{
    // Datasheet: 8K words (16 KB) of flash in 128 pages of 64 words; the 168A shares it.
    {"ATmega168", {0x1E, 0x94, 0x06}, 16384, 128},
    // Datasheet: the picoPower 168P (and 168PA) has the 168's 8K words in 64-word pages.
    {"ATmega168P", {0x1E, 0x94, 0x0B}, 16384, 128},
    // Datasheet: 16K words (32 KB) of flash in 256 pages of 64 words.
    {"ATmega328", {0x1E, 0x95, 0x14}, 32768, 128},
    // Datasheet: the Nano's picoPower 328P keeps the 328's 16K words in 64-word pages.
    {"ATmega328P", {0x1E, 0x95, 0x0F}, 32768, 128},
    // Datasheet: the 328PB of newer boards, 16K words in 256 pages of 64 words.
    {"ATmega328PB", {0x1E, 0x95, 0x16}, 32768, 128},
}};

}  // namespace

int64_t AnnouncedFlashBytes() {
    return kAnnouncedFlashBytes;
}

std::span<const Chip> KnownChips() {
    return kChips;
}

const Chip* FindChip(const StkSignature& sig) {
    for (const Chip& c : kChips) {
        if (SameSignature(c.signature, sig)) return &c;
    }
    return nullptr;
}

QString ChipLine(const Chip& chip) {
    return QStringLiteral("STK: ") + QString::fromLatin1(chip.name) + QStringLiteral(", ") +
           N(chip.flash_bytes) + QStringLiteral(" bytes flash, ") + N(chip.page_bytes) +
           QStringLiteral("-byte pages");
}

QString SignatureChipLine(const StkSignature& sig) {
    if (const Chip* chip = FindChip(sig)) return ChipLine(*chip);
    return QStringLiteral("WARNING: Unknown chip, image checked against the ") +
           N(AnnouncedFlashBytes()) + QStringLiteral(" bytes flash SET_DEVICE announces");
}

int64_t BootloaderStart(const Chip* chip) {
    return chip ? chip->flash_bytes - kBootSectionBytes : kBootloaderStart;
}

int64_t BootloaderStartIn(const Chip* chip, std::span<const uint8_t> flash) {
    const int64_t small = BootloaderStart(chip);
    const int64_t large = small + kBootSectionBytes - kOldBootSectionBytes;
    // Only a flash read to its end can show the 512-byte section empty.
    if (int64_t(flash.size()) < small + kBootSectionBytes) return small;
    const auto erased = [&flash](int64_t from, int64_t to) {
        return std::all_of(flash.begin() + from, flash.begin() + to,
                           [](uint8_t b) { return b == 0xFF; });
    };
    // A bootloader answered, so its code is in the flash: an empty 512-byte
    // section means the fuses give it a larger one, and reset enters that at
    // its first word, where the older bootloader's code begins. (The rate it
    // answered at says less: optiboot runs at 57600 as well.)
    if (!erased(small, small + kBootSectionBytes) || erased(large, large + 2)) return small;
    return large;
}

ChipCheck CheckImageForChip(const Chip* chip, int64_t image_bytes, int64_t highest,
                            int64_t pagesize) {
    if (!chip) {
        if (image_bytes <= AnnouncedFlashBytes()) return {};
        return {false, QStringLiteral("ERROR: Image of ") + N(image_bytes) +
                           QStringLiteral(" bytes exceeds the ") + N(AnnouncedFlashBytes()) +
                           QStringLiteral(" bytes flash SET_DEVICE announces!")};
    }
    const QString name = QString::fromLatin1(chip->name);
    if (pagesize != chip->page_bytes) {
        return {false, QStringLiteral("ERROR: PageSize=") + N(pagesize) +
                           QStringLiteral(" does not match the ") + name +
                           QStringLiteral("'s page size ") + N(chip->page_bytes) +
                           QStringLiteral("!")};
    }
    if (image_bytes > chip->flash_bytes) {
        return {false, QStringLiteral("ERROR: Image of ") + N(image_bytes) +
                           QStringLiteral(" bytes exceeds the ") + name +
                           QStringLiteral("'s flash of ") + N(chip->flash_bytes) +
                           QStringLiteral(" bytes!")};
    }
    const int64_t boot = BootloaderStart(chip);
    if (highest >= boot) {
        return {false, QStringLiteral("ERROR: HEX data up to $") + Hex(highest) +
                           QStringLiteral(" overwrites the ") + name +
                           QStringLiteral("'s bootloader: max ") + N(boot) +
                           QStringLiteral(" bytes (up to $") + Hex(boot - 1) +
                           QStringLiteral(")!")};
    }
    return {};
}

}  // namespace velko
