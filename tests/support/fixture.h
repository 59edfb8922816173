// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <QFile>

// The bytes of tests/fixtures/<relative>; a missing fixture fails the test.
inline QByteArray FixtureBytes(const QString& relative) {
    QFile f(QStringLiteral(VELKO_FIXTURES "/") + relative);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return f.readAll();
}
