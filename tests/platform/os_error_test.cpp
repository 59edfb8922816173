// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace velko {
namespace {

TEST(OsError, TextLeadsWithTheNumberThenTheSystemsWords) {
    EXPECT_EQ(ErrnoText(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(OsErrorText(ENOENT), "2: " + ErrnoText(ENOENT));
    const QString unknown = OsErrorText(4095);
    EXPECT_TRUE(unknown.startsWith("4095: ")) << unknown.toStdString();
    EXPECT_GT(unknown.size(), 6);
}

TEST(OsError, HintsOnlyWhereTheUserCanAct) {
    struct Case {
        int err;
        const char* must_contain;  // nullptr: no hint
    };
    const Case cases[] = {
        {EACCES, "sudo usermod -aG dialout $USER"},
        {EPERM, "sudo usermod -aG dialout $USER"},
        {EBUSY, "another program"},
        {ENOENT, nullptr},
        {EINVAL, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const QString hint = OsErrorHint(c.err);
        if (c.must_contain) {
            EXPECT_TRUE(hint.contains(QString::fromLatin1(c.must_contain))) << hint.toStdString();
            EXPECT_FALSE(hint.contains('\n'));
        } else {
            EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
        }
    }
    EXPECT_TRUE(OsErrorHint(EACCES).contains("log in again"));
}

}  // namespace
}  // namespace velko
