// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>

#include "plot/plot_model.h"
#include "plot/plot_painter.h"
#include "plot/plot_picture.h"
#include "plot/series_colours.h"

namespace velko {
namespace {

const QSize kSize(900, 500);
const QColor kPausedRed(0xFF, 0x44, 0x44);
const QColor kCursorGrey(0xAA, 0xAA, 0xAA);

// 'lines' lines of "a:<small wave> b:<values near 1000> <alternating +-5>".
QString Lines(int from, int lines) {
    QString text;
    for (int i = from; i < from + lines; ++i)
        text += QStringLiteral("a:%1 b:%2 %3\n")
                    .arg(std::sin(i / 20.0) * 10)
                    .arg(1000 + i % 7)
                    .arg(i % 2 ? -5 : 5);
    return text;
}

PlotPaintJob Job(const PlotModel& m) {
    PlotPaintJob job;
    job.model = &m;
    return job;
}

// A colour's red, green and blue in linear light (sRGB).
std::array<double, 3> Linear(QColor c) {
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return {lin(c.redF()), lin(c.greenF()), lin(c.blueF())};
}

double Luminance(QColor c) {
    const auto [r, g, b] = Linear(c);
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The CIE L*a*b* distance of two colours, which follows how far apart they look.
double LabDistance(QColor x, QColor y) {
    auto lab = [](QColor c) {
        const auto [r, g, b] = Linear(c);
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        const double fx = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
        const double fy = f(Luminance(c));
        const double fz = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
        return std::array<double, 3>{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
    };
    const auto a = lab(x), b = lab(y);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(PlotPainter, SixteenSeriesColoursReadableOnBlackAndApart) {
    for (int s = 0; s < 16; ++s) {
        const QColor c = SeriesColour(s);
        // Contrast with black of at least 4.5 : 1, the usual bar for text.
        EXPECT_GE((Luminance(c) + 0.05) / 0.05, 4.5)
            << "series " << s << " " << c.name().toStdString();
        for (int t = 0; t < s; ++t)
            EXPECT_GE(LabDistance(c, SeriesColour(t)), 20) << "series " << s << " and " << t;
    }
}

TEST(PlotPainter, ZoomedOutEveryColumnSpansItsMinAndMax) {
    // A series alternating 0 and 10, and one spike of 50 hidden among 200,000
    // samples: drawing every n-th sample would lose both.
    PlotModel m;
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += i == 123457 ? QStringLiteral("50\n") : i % 2 ? "10\n" : "0\n";
    m.Feed(text.toStdString());
    PlotPaintJob job = Job(m);
    job.view.span = 200000;
    PlotLayout L;
    const QImage img = RenderPlot(job, kSize, &L);
    const QRect& a = L.plot;
    ASSERT_GT(a.width(), 800);
    auto row = [&](double v) {
        return a.top() + (L.y.hi - v) / (L.y.hi - L.y.lo) * (a.height() - 1);
    };
    int spike_columns = 0;
    for (int x = a.left(); x <= a.right(); ++x) {
        const auto [top, bottom] = ColourRows(img, x, a, SeriesColour(0));
        ASSERT_GE(top, 0) << "column " << x;
        EXPECT_LE(top, row(10) + 1) << "column " << x;
        EXPECT_GE(bottom, row(0) - 1) << "column " << x;
        if (top <= row(50) + 1) ++spike_columns;
    }
    EXPECT_EQ(spike_columns, 1);
}

TEST(PlotPainter, HiddenSeriesAreNotDrawnAndLeaveTheRange) {
    PlotModel m;
    m.Feed(Lines(0, 800).toStdString());
    PlotPaintJob job = Job(m);
    PlotLayout L;
    QImage img = RenderPlot(job, kSize, &L);
    for (int s = 0; s < 3; ++s) EXPECT_GT(CountColour(img, L.plot, SeriesColour(s)), 100) << s;
    EXPECT_LT(L.y.lo, -10);
    EXPECT_GT(L.y.hi, 1006);

    // The bare series lies within the range of the others, so only hiding
    // can take it off the picture.
    job.hidden = 1u << 2;
    img = RenderPlot(job, kSize, &L);
    EXPECT_GT(CountColour(img, L.plot, SeriesColour(0)), 100);
    EXPECT_GT(CountColour(img, L.plot, SeriesColour(1)), 100);
    EXPECT_EQ(CountColour(img, L.plot, SeriesColour(2)), 0);
    // The legend still lists it, without its colour.
    EXPECT_EQ(CountColour(img, L.legend[2], SeriesColour(2)), 0);
    EXPECT_GT(CountColour(img, L.legend[0], SeriesColour(0)), 50);

    job.hidden = 1u << 1;  // b, the values near 1000: the range closes in on the rest
    img = RenderPlot(job, kSize, &L);
    EXPECT_LT(L.y.hi, 12);
    EXPECT_EQ(CountColour(img, L.plot, SeriesColour(1)), 0);
}

TEST(PlotPainter, AFixedRangeClipsWhatLiesOutside) {
    PlotModel m;
    m.Feed("100 0.5\n100 0.5\n100 0.5\n");
    PlotPaintJob job = Job(m);
    job.view.fixed = true;
    job.view.fixed_min = 0;
    job.view.fixed_max = 1;
    PlotLayout L;
    const QImage img = RenderPlot(job, kSize, &L);
    EXPECT_EQ(L.y, (YRange{0, 1}));
    const QRect below_legend(0, L.plot.top(), kSize.width(), kSize.height() - L.plot.top());
    EXPECT_EQ(CountColour(img, below_legend, SeriesColour(0)), 0);
    EXPECT_GT(CountColour(img, L.plot, SeriesColour(1)), 0);
}

TEST(PlotPainter, LegendEntriesAreFoundWhereTheyWereDrawn) {
    PlotModel m;
    QString line;
    for (int s = 0; s < 16; ++s) line += QStringLiteral("series_%1:%2 ").arg(s).arg(s * 1.5);
    m.Feed((line + "\n").toStdString());
    PlotLayout L;
    const QImage img = RenderPlot(Job(m), kSize, &L);
    ASSERT_EQ(L.legend.size(), 16u);
    EXPECT_GT(L.legend.back().top(), L.legend.front().top());  // 16 names need more than a row
    for (int s = 0; s < 16; ++s) {
        const QRect& e = L.legend[size_t(s)];
        EXPECT_TRUE(img.rect().contains(e)) << s;
        EXPECT_LT(e.bottom(), L.plot.top()) << s;
        EXPECT_EQ(LegendEntryAt(L, e.center()), s);
        EXPECT_GT(CountColour(img, e, SeriesColour(s)), 50) << s;  // swatch and text
        for (int t = 0; t < s; ++t)
            EXPECT_FALSE(e.intersects(L.legend[size_t(t)])) << s << " " << t;
    }
    EXPECT_EQ(LegendEntryAt(L, L.plot.center()), -1);
    EXPECT_EQ(LegendEntryAt(L, QPoint(kSize.width() - 2, 2)), -1);
}

TEST(PlotPainter, PausedThePictureStaysWhileSamplesArrive) {
    PlotModel m;
    m.Feed(Lines(0, 1000).toStdString());
    PlotPaintJob job = Job(m);
    const QImage live = RenderPlot(job, kSize);
    EXPECT_EQ(CountColour(live, live.rect(), kPausedRed), 0);
    job.view.paused = true;
    job.view.paused_end = m.store().end();
    PlotLayout L;
    const QImage before = RenderPlot(job, kSize, &L);
    EXPECT_GT(CountColour(before, QRect(L.plot.center().x(), L.plot.top(), L.plot.width() / 2, 30),
                          kPausedRed),
              20);
    m.Feed(Lines(1000, 300).toStdString());
    EXPECT_EQ(m.store().end(), 1300);
    EXPECT_TRUE(RenderPlot(job, kSize) == before);
    job.view.paused = false;
    EXPECT_FALSE(RenderPlot(job, kSize) == live);
}

TEST(PlotPainter, CursorLineShowsTheSampleUnderThePointer) {
    PlotModel m;
    m.Feed(Lines(0, 1000).toStdString());
    m.Feed("a:1\n");  // b and the bare series are absent here
    PlotLayout L;
    PlotPaintJob job = Job(m);
    RenderPlot(job, kSize, &L);
    ASSERT_EQ(L.window, (PlotWindow{501, 500, 1001}));
    const int x0 = L.plot.left(), w = L.plot.width();
    struct Case {
        int x;
        int64_t sample;
    } const cases[] = {
        {x0 - 1, -1}, {x0, 501}, {x0 + w / 2, 501 + 250}, {x0 + w - 1, 1000}, {x0 + w, -1},
    };
    for (const Case& c : cases) {
        const CursorReading r = ReadCursor(m.store(), L, c.x);
        EXPECT_EQ(r.sample, c.sample) << "x " << c.x;
        if (r.sample < 0) continue;
        ASSERT_EQ(r.values.size(), 3u);
        for (int s = 0; s < 3; ++s) {
            const double want = m.store().At(s, r.sample);
            EXPECT_TRUE(r.values[size_t(s)] == want ||
                        (std::isnan(want) && std::isnan(r.values[size_t(s)])));
        }
    }
    EXPECT_EQ(ReadCursor(m.store(), L, x0 + w - 1).values[0], 1);
    EXPECT_TRUE(std::isnan(ReadCursor(m.store(), L, x0 + w - 1).values[1]));

    // Zoomed out: the first sample of the column.
    job.view.span = 1001;
    RenderPlot(job, kSize, &L);
    const int64_t want = int64_t(std::ceil(100.0 * 1001 / L.plot.width()));
    EXPECT_EQ(ReadCursor(m.store(), L, L.plot.left() + 100).sample, want);

    // Drawn: a grey line at the pointer.
    job.cursor_x = L.plot.left() + 300;
    const QImage img = RenderPlot(job, kSize, &L);
    const auto [top, bottom] = ColourRows(img, job.cursor_x, L.plot, kCursorGrey);
    EXPECT_LE(top, L.plot.top() + 1);
    EXPECT_GE(bottom, L.plot.bottom() - 1);
}

TEST(PlotPainter, ValuesNearTheEndsOfADoubleStillDrawEverySeriesAndItsLabels) {
    const char* const streams[] = {
        "1\n2\n1.7e308\n3\n",                    // one value near the top among small ones
        "a:-1e308 b:1e308\na:-1e308 b:1e308\n",  // both ends at once
        "-1.7976931348623157e308\n5\n",          // the lowest double
        "1.7976931348623157e308\n",              // the highest, alone
        "5e-324\n0\n5e-324\n",                   // the smallest step a double has
    };
    for (const char* stream : streams) {
        SCOPED_TRACE(stream);
        PlotModel m;
        m.Feed(stream);
        PlotLayout L;
        const QImage img = RenderPlot(Job(m), kSize, &L);
        EXPECT_TRUE(std::isfinite(L.y.lo) && std::isfinite(L.y.hi) && L.y.lo < L.y.hi)
            << L.y.lo << ".." << L.y.hi;
        for (int s = 0; s < m.series_count(); ++s)
            EXPECT_GT(CountColour(img, L.plot, SeriesColour(s)), 0) << "series " << s;
        // The Y labels, left of the plot area.
        EXPECT_GT(
            LitPixels(img, QRect(0, L.plot.top() - 6, L.plot.left() - 2, L.plot.height() + 12)),
            20);
    }
}

TEST(PlotPainter, AFixedRangeIsNamedAtTheAxis) {
    // Every value above the range: without a word the plot would look empty.
    PlotModel m;
    m.Feed("100 200\n100 200\n");
    PlotPaintJob job = Job(m);
    PlotLayout L;
    const QImage automatic = RenderPlot(job, kSize, &L);
    const QRect corner(L.plot.left() + 2, L.plot.top() + 2, 300, 24);
    EXPECT_EQ(LitPixels(automatic, corner), 0);

    job.view.fixed = true;
    job.view.fixed_min = 0;
    job.view.fixed_max = 50;
    const QImage fixed = RenderPlot(job, kSize, &L);
    EXPECT_EQ(CountColour(fixed, L.plot, SeriesColour(0)), 0);
    EXPECT_GT(LitPixels(fixed, corner), 30);
    // Wider ends, a wider text.
    job.view.fixed_min = -1000;
    job.view.fixed_max = 1000;
    EXPECT_GT(LitRight(RenderPlot(job, kSize), corner), LitRight(fixed, corner) + 10);
}

TEST(PlotPainter, OverlongLinesAreCountedOnceInTheLegendArea) {
    PlotModel m;
    m.Feed("a:1\n");
    PlotLayout L;
    const QImage plain = RenderPlot(Job(m), kSize, &L);
    const QRect after_legend(L.legend[0].right() + 4, 0, kSize.width(), L.plot.top() - 2);
    EXPECT_EQ(LitPixels(plain, after_legend), 0);
    // One note, whose text grows with the count: "1 line", "2 lines", "3 lines".
    int right[4] = {-1, -1, -1, -1};
    for (int n = 1; n <= 3; ++n) {
        m.Feed(std::string(5000, '7') + "\na:2\n");
        const QImage noted = RenderPlot(Job(m), kSize, &L);
        EXPECT_GT(LitPixels(noted, after_legend), 30);
        right[n] = LitRight(noted, after_legend);
    }
    EXPECT_EQ(m.overlong_lines(), 3);
    EXPECT_EQ(m.store().end(), 4);
    EXPECT_GT(right[2], right[1]);
    EXPECT_EQ(right[3], right[2]);
    EXPECT_LT(right[3], kSize.width() / 2);  // shown once, not once a line
}

TEST(PlotPainter, NoDataStillDrawsAxesWithoutFailing) {
    PlotModel m;
    for (const QSize size : {kSize, QSize(1, 1), QSize(30, 20), QSize(2000, 60)}) {
        PlotLayout L;
        const QImage img = RenderPlot(Job(m), size, &L);
        EXPECT_TRUE(L.legend.empty());
        EXPECT_EQ(img.pixel(size.width() / 2, size.height() - 1), qRgb(0, 0, 0));
    }
}

}  // namespace
}  // namespace velko
