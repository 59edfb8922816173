// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <string>

#include "plot/plot_csv.h"
#include "plot/plot_model.h"

namespace velko {
namespace {

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(VELKO_FIXTURES "/plot/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A captured stream with garbage, a late series, an empty line and an
// unfinished last line, fed in uneven chunks as ticks would bring it.
TEST(PlotCsv, ASmallStreamAsTheGoldenFile) {
    const std::string stream = Fixture("small_stream.txt").toStdString();
    ASSERT_FALSE(stream.empty());
    PlotModel m;
    for (size_t at = 0, step = 1; at < stream.size(); at += step, step = step % 13 + 5)
        m.Feed(std::string_view(stream).substr(at, step));
    EXPECT_EQ(PlotCsv(m).toStdString(), Fixture("small_stream.csv").toStdString());
}

TEST(PlotCsv, RowsKeepTheirNumbersOnceTheOldestAreDropped) {
    PlotModel m(3);
    m.Feed("1\n2\n3\nx:4\n5 6\n");
    EXPECT_EQ(PlotCsv(m).toStdString(), "sample,1,x,2\r\n2,3,,\r\n3,,4,\r\n4,5,,6\r\n");
    PlotModel empty;
    EXPECT_EQ(PlotCsv(empty).toStdString(), "sample\r\n");
}

// Texts kept whole ("+1", "2e0", "1.5e3") among fixed ones ("1.50"), in a
// store of 100 samples that has seen 20,000: each row has its own texts,
// also once the kept texts were cut from the front many times over.
TEST(PlotCsv, EachValueIsWrittenAsReceivedWhileItsSampleIsKept) {
    auto a = [](int i) {
        const std::string n = std::to_string(i);
        return i % 3 == 0 ? "+" + n : i % 3 == 1 ? n + ".50" : n + "e0";
    };
    auto b = [](int i) { return i % 5 == 0 ? "1.5e" + std::to_string(i % 7) : std::string(); };
    auto csv = [&](int end) {
        std::string want = "sample,a,b\r\n";
        for (int i = std::max(0, end - 100); i < end; ++i)
            want += std::to_string(i) + "," + a(i) + "," + b(i) + "\r\n";
        return want;
    };
    PlotModel m(100);
    for (int i = 0; i < 20000; ++i) {
        std::string line = "a:" + a(i);
        if (!b(i).empty()) line += " b:" + b(i);
        m.Feed(line + "\r\n");
        if (i % 37 == 0) {
            ASSERT_EQ(PlotCsv(m).toStdString(), csv(i + 1)) << "after " << i;
        }
    }
    EXPECT_EQ(PlotCsv(m).toStdString(), csv(20000));
    m.Clear();
    m.Feed("a:.5\n");
    EXPECT_EQ(PlotCsv(m).toStdString(), "sample,a\r\n0,.5\r\n");
}

}  // namespace
}  // namespace velko
