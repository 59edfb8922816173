// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgb>

#include <cmath>

#include "plot/plot_painter.h"

namespace velko {

// The plot painted on an image of 'size'.
inline QImage RenderPlot(const PlotPaintJob& job, QSize size, PlotLayout* layout = nullptr) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);  // anything not painted would show
    QPainter p(&img);
    const PlotLayout l = PaintPlot(p, size, job);
    p.end();
    if (layout) *layout = l;
    return img;
}

// Pixels of exactly 'colour' within 'r'.
inline int CountColour(const QImage& img, QRect r, QColor colour) {
    int n = 0;
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == colour.rgb()) ++n;
    return n;
}

// The rows of column x holding exactly 'colour', as the first and last row; -1, -1 if none.
inline std::pair<int, int> ColourRows(const QImage& img, int x, QRect r, QColor colour) {
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (img.pixel(x, y) == colour.rgb()) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

// Pixels brighter than the grid within 'r': text, frame or traces.
inline int LitPixels(const QImage& img, QRect r) {
    int n = 0;
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) > 0x40) ++n;
    return n;
}

// The rightmost column within 'r' holding a lit pixel, or -1.
inline int LitRight(const QImage& img, QRect r) {
    r &= img.rect();
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) > 0x40) return x;
    return -1;
}

}  // namespace velko
