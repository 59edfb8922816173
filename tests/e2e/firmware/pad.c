// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk for the demo sketch, so its image fills 240 of the Nano's 128-byte
// pages. Every byte differs from its neighbours, so a page that lands at the
// wrong address, or not at all, shows in the board's flash dump.

#include <avr/pgmspace.h>
#include <stdint.h>

#define P1(i) (uint8_t)(((i)*151u) >> 3)
#define P4(i) P1(i), P1((i) + 1), P1((i) + 2), P1((i) + 3)
#define P16(i) P4(i), P4((i) + 4), P4((i) + 8), P4((i) + 12)
#define P64(i) P16(i), P16((i) + 16), P16((i) + 32), P16((i) + 48)
#define P256(i) P64(i), P64((i) + 64), P64((i) + 128), P64((i) + 192)
#define P1K(i) P256(i), P256((i) + 256), P256((i) + 512), P256((i) + 768)
#define P8K(i)                                                                                   \
    P1K(i), P1K((i) + 1024), P1K((i) + 2048), P1K((i) + 3072), P1K((i) + 4096), P1K((i) + 5120), \
        P1K((i) + 6144), P1K((i) + 7168)

// 26 KiB: with the sketch's ~2.5 KiB it stays below 0x7800, where the image is
// padded to end.
__attribute__((used)) const uint8_t velko_pad[] PROGMEM = {
    P8K(0), P8K(8192), P8K(16384), P1K(24576), P1K(25600),
};
