// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace velko {

// Anti-aliased text on black keeps the proportions of its colour: the
// brightest pixel of 'area', brought to the colour's brightness, is the colour.
inline ::testing::AssertionResult InkIs(const QImage& image, QRect area, QColor colour) {
    QColor ink(Qt::black);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > ink.red() + ink.green() + ink.blue()) ink = c;
        }
    const int ink_max = std::max({ink.red(), ink.green(), ink.blue()});
    if (ink_max < 64) return ::testing::AssertionFailure() << "no text in the area";
    const double scale = std::max({colour.red(), colour.green(), colour.blue()}) / double(ink_max);
    const int channels[3][2] = {
        {ink.red(), colour.red()}, {ink.green(), colour.green()}, {ink.blue(), colour.blue()}};
    for (const auto& [got, want] : channels)
        if (std::abs(got * scale - want) > 24)
            return ::testing::AssertionFailure()
                   << "ink " << ink.name().toStdString() << " for " << colour.name().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace velko
