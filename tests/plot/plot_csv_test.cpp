// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>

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
    const QString stream = QString::fromLatin1(Fixture("small_stream.txt"));
    ASSERT_FALSE(stream.isEmpty());
    PlotModel m;
    for (qsizetype at = 0, step = 1; at < stream.size(); at += step, step = step % 13 + 5)
        m.Feed(QStringView(stream).mid(at, step));
    EXPECT_EQ(PlotCsv(m).toStdString(), Fixture("small_stream.csv").toStdString());
}

TEST(PlotCsv, RowsKeepTheirNumbersOnceTheOldestAreDropped) {
    PlotModel m(3);
    m.Feed(u"1\n2\n3\nx:4\n5 6\n");
    EXPECT_EQ(PlotCsv(m).toStdString(), "sample,1,x,2\r\n2,3,,\r\n3,,4,\r\n4,5,,6\r\n");
    PlotModel empty;
    EXPECT_EQ(PlotCsv(empty).toStdString(), "sample\r\n");
}

}  // namespace
}  // namespace velko
