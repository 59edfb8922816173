// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cli/cli_texts.h"
#include "support/fixture.h"

namespace velko {
namespace {

TEST(CliTexts, HelpTextAsTheFixtureHoldsIt) {
    EXPECT_EQ(HelpText(), QString::fromUtf8(FixtureBytes("cli/help.txt")));
    for (const QString& line : HelpText().split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

TEST(CliTexts, AUsageErrorIsTheErrorAndOneLineOfUsage) {
    EXPECT_EQ(UsageErrorText("unknown option --x"),
              "velko: unknown option --x\nUsage: velko [--flash FILE --port PORT [--baud N] "
              "[--verify] | --read FILE --port PORT [--baud N] | --help | --version]\n");
    EXPECT_TRUE(
        QRegularExpression(R"(^Velko V0\.7beta 9e60 \(build \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\)$)")
            .match(VersionLine())
            .hasMatch())
        << VersionLine().toStdString();
}

}  // namespace
}  // namespace velko
