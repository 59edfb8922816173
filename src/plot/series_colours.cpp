// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/series_colours.h"

#include <array>

namespace velko {

namespace {
// The first is the terminal's own text colour; then hues far apart, then
// lighter and darker kin of them.
constexpr std::array<QRgb, 16> kColours = {
    0xFFEE00, 0x00E5FF, 0xFF5C8A, 0x66FF33, 0xFF9933, 0xB48CFF, 0xFFFFFF, 0x4D94FF,
    0xFF3B30, 0x33FFCC, 0xFF66FF, 0xC8B400, 0xFFB8A0, 0x9AD7FF, 0x2DB84D, 0xA0A0A0,
};
}  // namespace

QColor SeriesColour(int s) {
    return QColor::fromRgb(kColours[size_t(s) % kColours.size()]);
}

}  // namespace velko
