// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/hex_painter.h"
#include "ui/main_window.h"

namespace velko {
namespace {

const QRgb kBack = qRgb(0x0A, 0x0A, 0x0A);
const QRgb kBand = qRgb(0x2C, 0x4A, 0x6F);
const QRgb kOffset = qRgb(0xFF, 0x88, 0x44);
const QRgb kDim = qRgb(0x44, 0x44, 0x44);
const QRgb kPrintableHex = qRgb(0xFF, 0xEE, 0x00);
const QRgb kOtherHex = qRgb(0xFF, 0x66, 0x44);
const QRgb kPrintableChar = qRgb(0x88, 0xFF, 0x44);
const QRgb kOtherChar = qRgb(0x33, 0x44, 0x33);
const QRgb kNumber = qRgb(0x44, 0x66, 0x44);
const QRgb kEmpty = qRgb(0x88, 0x88, 0x88);

QFont HexFont() {
    QFont f("Courier New", 8, QFont::Bold);
    f.setStyleStrategy(QFont::PreferQuality);
    return f;
}

QImage Render(const QString& data, QSize size, HexPaintJob job) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);  // anything not painted would show
    job.data = &data;
    job.font = HexFont();
    QPainter p(&img);
    PaintHexView(p, size, job);
    p.end();
    return img;
}

// The pen of the text in 'r': the pixel farthest from the background, where a
// glyph covers the pixel fully (antialiased edges lie between the two).
QRgb Ink(const QImage& img, QRect r, QRgb back) {
    QRgb best = back;
    int farthest = 0;
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int d = std::abs(qRed(c) - qRed(back)) + std::abs(qGreen(c) - qGreen(back)) +
                          std::abs(qBlue(c) - qBlue(back));
            if (d > farthest) best = c, farthest = d;
        }
    return best;
}

// True when 'ink' is 'pen' over 'back' at nearly full coverage; a rasteriser that
// never covers a pixel fully still passes, a pen of another colour does not.
bool InkIs(QRgb ink, QRgb back, QRgb pen) {
    if (pen == back) return ink == back;
    const int dr = qRed(pen) - qRed(back), dg = qGreen(pen) - qGreen(back),
              db = qBlue(pen) - qBlue(back);
    const double alpha = double(dr * (qRed(ink) - qRed(back)) + dg * (qGreen(ink) - qGreen(back)) +
                                db * (qBlue(ink) - qBlue(back))) /
                         double(dr * dr + dg * dg + db * db);
    if (alpha < 0.6 || alpha > 1.02) return false;
    auto off = [&](int p, int b, int d) { return std::abs(p - int(b + alpha * d)); };
    return std::max({off(qRed(ink), qRed(back), dr), off(qGreen(ink), qGreen(back), dg),
                     off(qBlue(ink), qBlue(back), db)}) <= 10;
}

#define EXPECT_INK(img, rect, back, pen)                \
    EXPECT_TRUE(InkIs(Ink(img, rect, back), back, pen)) \
        << std::hex << Ink(img, rect, back) << " for " << (pen)

QRect HexCell(int row, int i) {
    return QRect(64 + 24 * i, 16 * row, 16, 16);
}
QRect CharCell(int row, int i) {
    return QRect(480 + 8 * i, 16 * row, 8, 16);
}

QString Bytes(std::initializer_list<int> values) {
    QString s;
    for (int v : values) s += QChar(v);
    return s;
}

TEST(HexRender, EachByteKindHasItsColours) {
    // Traffic view (dim 0x00), then flash view (dim 0xFF): the two colours swap.
    const QString data = Bytes({0x00, 0x41, 0x7F, 0xFF, 0x20, 0x0D});
    struct Case {
        int dim;
        QRgb hex[6];
        QRgb chars[6];
    };
    const Case cases[] = {
        {0x00,
         {kDim, kPrintableHex, kOtherHex, kOtherHex, kPrintableHex, kOtherHex},
         {kOtherChar, kPrintableChar, kOtherChar, kOtherChar, kBack, kOtherChar}},
        {0xFF,
         {kOtherHex, kPrintableHex, kOtherHex, kDim, kPrintableHex, kOtherHex},
         {kOtherChar, kPrintableChar, kOtherChar, kOtherChar, kBack, kOtherChar}},
    };
    for (const Case& c : cases) {
        HexPaintJob job;
        job.dim = c.dim;
        const QImage img = Render(data, QSize(640, 16), job);
        EXPECT_INK(img, QRect(0, 0, 56, 16), kBack, kOffset) << c.dim;
        for (int i = 0; i < 6; ++i) {
            EXPECT_INK(img, HexCell(0, i), kBack, c.hex[i]) << "dim " << c.dim << " hex " << i;
            EXPECT_INK(img, CharCell(0, i), kBack, c.chars[i]) << "dim " << c.dim << " char " << i;
        }
        for (int i = 6; i < 16; ++i) {  // past the end of the data: background only
            EXPECT_INK(img, HexCell(0, i), kBack, kBack) << i;
            EXPECT_INK(img, CharCell(0, i), kBack, kBack) << i;
        }
    }
}

TEST(HexRender, RowsSelectionAndLineNumbers) {
    QString data;
    for (int i = 0; i < 16 * 10 + 1; ++i) data += QChar('a' + i % 26);  // 11 lines
    HexPaintJob job;
    job.line_numbers = true;
    job.top = 4;  // the canvas shows lines 4 to 10, the last one in part
    job.sel_start = 7;
    job.sel_end = 5;
    const QImage img = Render(data, QSize(640, 104), job);
    for (int r = 0; r < 6; ++r) {
        const bool selected = r >= 1 && r <= 3;
        const QRgb back = selected ? kBand : kBack;
        EXPECT_EQ(QRgb(img.pixel(61, 16 * r + 1)), back) << r;  // between offset and hex cells
        EXPECT_INK(img, CharCell(r, 0), back, kPrintableChar) << r;
        const QString number = QString::number(4 + r + 1);
        EXPECT_INK(img, QRect(640 - 8 * int(number.size()) - 2, 16 * r, 8 * number.size(), 16),
                   back, kNumber)
            << r;
    }
    // Row 6 is line 10 with one byte, drawn in the 8 pixels that are left.
    EXPECT_INK(img, QRect(64, 96, 16, 8), kBack, kPrintableHex);
    EXPECT_INK(img, QRect(88, 96, 16, 8), kBack, kBack);
}

TEST(HexRender, EmptyFlashViewSaysSo) {
    HexPaintJob job;
    job.empty_text = "Kein HEX-File geladen oder keine Daten.";
    const QImage img = Render(QString(), QSize(400, 40), job);
    EXPECT_INK(img, QRect(0, 0, 400, 40), kBack, kEmpty);
    EXPECT_INK(img, QRect(0, 0, 400, 3), kBack, kBack);  // the text starts at y = 4
    job.empty_text.clear();
    EXPECT_INK(Render(QString(), QSize(400, 40), job), QRect(0, 0, 400, 40), kBack, kBack);
}

// Same pixels as the checked-in image, but for a few at glyph edges where a
// different font rasteriser may shade differently.
TEST(HexRender, SmallViewMatchesItsGoldenImage) {
    QString data;
    for (int i = 0; i < 60; ++i) data += QChar((i * 37 + 5) & 0xFF);
    data[3] = QChar(0xFF);  // the flash view's dim value
    data[20] = QChar(0x00);
    HexPaintJob job;
    job.base = 0x7FF0;
    job.dim = 0xFF;
    job.line_numbers = true;
    job.sel_start = 1;
    job.sel_end = 1;
    const QImage img = Render(data, QSize(640, 56), job);
    const QString golden_path = QStringLiteral(VELKO_FIXTURES "/hexview/small_view.png");
    if (qEnvironmentVariableIsSet("VELKO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(img.save(golden_path));
    }
    QImage golden(golden_path);
    ASSERT_FALSE(golden.isNull()) << "missing " << golden_path.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), img.size());
    int differing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = golden.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 64) ++differing;
        }
    EXPECT_LE(differing, img.width() * img.height() / 1000);
}

TEST(HexRender, CanvasPaintsTheActiveView) {
    StartedWindow t([](StartedWindow& w) { w.app.s.win_h = 98 + 64; });
    t.app.s.TrafficText = QString(40, QChar('A'));
    DispatchControlEvent(t.window, kHexAsciiButton);
    t.app.s.sel_start = t.app.s.sel_end = 1;
    const QImage img = t.window.canvas->grab().toImage();
    EXPECT_EQ(QRgb(img.pixel(300, 2)), kBack);
    EXPECT_EQ(QRgb(img.pixel(300, 18)), kBand);
    EXPECT_INK(img, CharCell(0, 0), kBack, kPrintableChar);
    EXPECT_EQ(QRgb(img.pixel(300, 50)), kBack);  // line 3 has no data
}

}  // namespace
}  // namespace velko
