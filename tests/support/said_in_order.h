// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace velko {

// Every line of 'said' is among the messages 'm', in this order.
inline void ExpectSaidInOrder(const QStringList& m, const QStringList& said) {
    qsizetype at = -1;
    for (const QString& s : said) {
        const qsizetype next = m.indexOf(s, at + 1);
        EXPECT_GT(next, at) << s.toStdString() << " missing or out of order in\n"
                            << m.join('\n').toStdString();
        at = std::max(at, next);
    }
}

}  // namespace velko
