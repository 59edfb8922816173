// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/messages.h"
#include "support/test_app.h"
#include "terminal/hex_views.h"
#include "terminal/receive.h"
#include "terminal/timestamps.h"

namespace velko {
namespace {

// Chunk i arrives at 09:05:0i.(7*i) local time.
LocalTime ChunkTime(int i) {
    return LocalTime{2026, 1, 2, 9, 5, i, 7 * i};
}

// 'pattern' with every "{i}" replaced by the stamp of chunk i.
QString WithStamps(const char* pattern) {
    QString out = QString::fromLatin1(pattern);
    for (int i = 0; i < 10; ++i)
        out.replace(QStringLiteral("{%1}").arg(i), StampText(ChunkTime(i)));
    return out;
}

struct Stamped : TestApp {
    Stamped() {
        app.s.timestamps = true;
        OpenPort();
    }
    // Receives 'chunks', one poll each, at the times of ChunkTime.
    void Receive(const std::vector<std::string>& chunks) {
        for (size_t i = 0; i < chunks.size(); ++i) {
            clock.set_local(ChunkTime(int(i)));
            port.feed(chunks[i]);
            PollReceive(app);
        }
    }
};

TEST(TimeStamps, StampIsZeroPaddedToMilliseconds) {
    EXPECT_EQ(StampText(LocalTime{2026, 1, 1, 0, 0, 0, 5}), "00:00:00.005 ");
    EXPECT_EQ(StampText(LocalTime{2026, 1, 1, 23, 59, 59, 999}), "23:59:59.999 ");
    EXPECT_EQ(StampText(LocalTime{2026, 1, 1, 7, 8, 9, 40}), "07:08:09.040 ");
}

TEST(TimeStamps, ChunkSequencesGiveTheTerminalText) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        const char* terminal;
    } const cases[] = {
        {"one line", {"abc\r\n"}, "{0}abc\r\n"},
        {"line split over chunks", {"ab", "c", "d\r\n"}, "{0}abcd\r\n"},
        {"next line waits for its first byte", {"a\r\n", "b"}, "{0}a\r\n{1}b"},
        {"several lines in one chunk", {"a\r\nb\nc\rd"}, "{0}a\r\n{0}b\n{0}c\r{0}d"},
        {"CR LF split between chunks", {"a\r", "\nb"}, "{0}a\r\n{1}b"},
        {"CR LF split, LF alone", {"a\r", "\n", "b\r\n"}, "{0}a\r\n{2}b\r\n"},
        {"empty lines are lines", {"\r\n\r\n"}, "{0}\r\n{0}\r\n"},
        {"LF after a paired LF is a new line", {"a\r", "\n", "\n"}, "{0}a\r\n{2}\n"},
        {"lone CRs each end a line", {"10%\r", "20%\r"}, "{0}10%\r{1}20%\r"},
        {"hex groups are plain text", {std::string("\x1b[2J\x00", 5)}, "{0}[1B][2J[0]"},
    };
    for (const Case& c : cases) {
        Stamped t;
        t.Receive(c.chunks);
        EXPECT_EQ(t.app.s.TerminalText, WithStamps(c.terminal)) << c.name;
    }
}

TEST(TimeStamps, OnlyTheTerminalTextIsStamped) {
    Stamped t;
    t.Receive({"x\r", "\ny\x1b"});
    EXPECT_EQ(t.app.s.TerminalText, WithStamps("{0}x\r\n{1}y[1B]"));
    EXPECT_EQ(t.app.s.RxText, "x\r\ny[1B]");
    EXPECT_EQ(t.app.s.RxBacklog, "x\r\ny[1B]");
    EXPECT_EQ(t.app.s.TrafficText, QString::fromLatin1("x\r\ny\x1b"));
    EXPECT_EQ(t.app.s.rx_count, 5);
}

TEST(TimeStamps, KeyOffLeavesTheTextAsReceived) {
    Stamped t;
    t.app.s.timestamps = false;
    t.Receive({"a\r", "\nb"});
    EXPECT_EQ(t.app.s.TerminalText, "a\r\nb");
}

TEST(TimeStamps, TextBetweenTheHalvesOfALineRestampsTheRest) {
    Stamped t;
    t.Receive({"ab"});
    t.clock.set_local(ChunkTime(1));
    SystemMessage(t.app, "note");  // lands after the half line, ends with its own LF
    t.clock.set_local(ChunkTime(2));
    t.port.feed("c\r\nd");
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.TerminalText, WithStamps("{0}ab[SYS] note\n{2}c\r\n{2}d"));

    ClearBuffers(t.app);  // the view starts empty in the middle of the line "d..."
    t.clock.set_local(ChunkTime(3));
    t.port.feed("e\r\n");
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.TerminalText, WithStamps("{3}e\r\n"));
}

TEST(TimeStamps, ASystemMessageDoesNotSplitACrLfPair) {
    Stamped t;
    t.Receive({"a\r"});
    SystemMessage(t.app, "note");
    t.clock.set_local(ChunkTime(1));
    t.port.feed("\nb");
    PollReceive(t.app);
    // The LF still closes the line "a"; the next line gets its stamp.
    EXPECT_EQ(t.app.s.TerminalText, WithStamps("{0}a\r[SYS] note\n\n{1}b"));
}

}  // namespace
}  // namespace velko
