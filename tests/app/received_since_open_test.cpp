// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "app/received_since_open.h"

namespace velko {
namespace {

std::string Held(const ReceivedSinceOpen& r) {
    const QByteArrayView v = r.WholeLines();
    return std::string(v.data(), size_t(v.size()));
}

TEST(ReceivedSinceOpen, HoldsWhatCameAndFromTheFirstWholeLineOnceCut) {
    // At most 20 bytes; beyond that the last 12 stay.
    ReceivedSinceOpen r(20, 12);
    r.Append("a:1\r\nb:");
    EXPECT_EQ(Held(r), "a:1\r\nb:");  // uncut: an unfinished line stays for the next chunk
    r.Append("2\r\n");
    r.Append("temp:21.5\r\n");  // 21 bytes: the last 12 are "\ntemp:21.5\r\n"
    EXPECT_EQ(Held(r), "temp:21.5\r\n");
    r.Append("temp:");  // 17 bytes, kept as they are
    EXPECT_EQ(Held(r), "temp:21.5\r\ntemp:");
    r.Append("22\r\n");
    EXPECT_EQ(Held(r), "temp:22\r\n");

    // Cut inside a line with no line end after it: nothing whole yet.
    r.Append("xxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(Held(r), "");
    r.Append("\r\nv:1\r\n");
    EXPECT_EQ(Held(r), "v:1\r\n");

    // Opened again or cleared: nothing, and the next bytes start whole.
    r.Restart();
    EXPECT_EQ(Held(r), "");
    r.Append("mp:3\r\n");
    EXPECT_EQ(Held(r), "mp:3\r\n");
}

}  // namespace
}  // namespace velko
