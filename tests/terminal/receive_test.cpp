// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <string>

#include "app/messages.h"
#include "app/terminal_text.h"
#include "support/terminal_kinds.h"
#include "support/test_app.h"
#include "terminal/display_form.h"
#include "terminal/receive.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

TEST(PollReceive, NothingWithoutAnOpenPortOrData) {
    TestApp t;
    t.port.open("/dev/null", 115200);
    t.port.feed("abc");
    PollReceive(t.app);  // open_port is 0: the program has no connection
    EXPECT_EQ(t.app.s.rx_count, 0);
    EXPECT_EQ(t.port.pending(), 3u);
    t.port.close();
    t.OpenPort();
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.rx_count, 3);
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.rx_count, 3);
}

TEST(PollReceive, ChunkHandsTheSameTextToEveryBuffer) {
    TestApp t;
    t.OpenPort();
    t.app.s.TerminalText = "[SYS] x\n";
    t.port.feed(std::string("Hi\r\n\x1b\x00", 6));
    PollReceive(t.app);
    const QString shown = "Hi\r\n[1B][0]";
    EXPECT_EQ(t.app.s.RxText, shown);
    EXPECT_EQ(t.app.s.RxBacklog, shown);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] x\n" + shown);
    EXPECT_EQ(t.app.s.TrafficText, QString::fromLatin1("Hi\r\n\x1b\x00", 6));
    EXPECT_EQ(t.app.s.rx_count, 6);
    EXPECT_EQ(t.app.s.rx_backlog_bytes, 6);
}

TEST(PollReceive, DrainsEverythingWaitingInOrder) {
    TestApp t;
    t.OpenPort();
    std::string data;
    for (int i = 0; i < 5000; ++i) data += char('a' + i % 26);
    t.port.feed(data);
    PollReceive(t.app);  // 5000 bytes: more than one 4096-byte read, all in the same tick
    EXPECT_EQ(t.app.s.rx_count, 5000);
    EXPECT_EQ(t.app.s.RxText, QString::fromLatin1(data));
    EXPECT_EQ(t.port.pending(), 0u);
}

TEST(PollReceive, ATickTakesABoundedAmount) {
    TestApp t;
    t.OpenPort();
    const size_t bound = size_t(kReadChunk) * kMaxChunksPerTick;
    t.port.feed(std::string(bound + 100, 'x'));
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.rx_count, int64_t(bound));
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.rx_count, int64_t(bound + 100));
}

TEST(PollReceive, HexViewModeStillFeedsTerminalAndTraffic) {
    TestApp t;
    t.OpenPort();
    t.app.s.hexview_mode = true;
    struct Tick {
        const char *bytes, *shown;
    };
    const Tick ticks[] = {{"count 1\r\n", "count 1\r\n"},
                          {"count 2\r\n\x1b", "count 2\r\n[1B]"},
                          {"count 3", "count 3"}};
    QString display, raw;
    for (const Tick& tick : ticks) {
        t.port.feed(tick.bytes);
        PollReceive(t.app);
        raw += QString::fromLatin1(tick.bytes);
        display += QString::fromLatin1(tick.shown);
        EXPECT_EQ(t.app.s.TerminalText, display);
        EXPECT_EQ(t.app.s.TrafficText, raw);
    }
    EXPECT_EQ(t.app.s.RxText, display);
    EXPECT_EQ(t.app.s.hexview_lines, (display.size() + 15) / 16);  // the received view followed
    EXPECT_EQ(t.view.terminal, display);
}

// A message lands at the end of the terminal text, after a line the device
// left open, or with sysnewline on ends that line first; either way only in
// the terminal text.
TEST(PollReceive, ASystemMessageAfterAnOpenLineGoesToTheTerminalTextOnly) {
    for (const bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "sysnewline" : "default");
        TestApp t;
        t.app.s.sysnewline = extra;
        t.OpenPort();
        t.port.feed("\xff\xff");
        PollReceive(t.app);
        SystemMessage(t.app, "Baud switched to 9600");
        t.port.feed("OK\r\n");
        PollReceive(t.app);
        EXPECT_EQ(t.app.s.TerminalText, extra ? "[FF][FF]\n[SYS] Baud switched to 9600\nOK\r\n"
                                              : "[FF][FF][SYS] Baud switched to 9600\nOK\r\n");
        EXPECT_EQ(t.app.s.RxText, "[FF][FF]OK\r\n");
        EXPECT_EQ(t.app.s.RxBacklog, "[FF][FF]OK\r\n");
        EXPECT_EQ(t.app.s.TrafficText, QString::fromLatin1("\xff\xffOK\r\n"));
    }
}

// Received text, the echo of a sent line and system messages each enter the
// terminal text as their own kind.
TEST(PollReceive, EachSourceKeepsItsKindInTheTerminalText) {
    TestApp t;
    t.OpenPort();
    t.port.feed("rx\r\n");
    PollReceive(t.app);
    SendLine(t.app, "AT");
    SystemMessage(t.app, "note");
    t.port.feed("b");
    PollReceive(t.app);
    t.app.s.sysnewline = true;
    SystemMessage(t.app, "x");  // its line end for the open line is its own
    EXPECT_EQ(t.app.s.TerminalText, "rx\r\nAT\n[SYS] note\nb\n[SYS] x\n");
    EXPECT_EQ(KindsOf(t.app),
              Kinds('r', 4) + Kinds('e', 3) + Kinds('s', 11) + Kinds('r', 1) + Kinds('s', 9));
}

TEST(PollReceive, AReadErrorIsALostPortNotData) {
    struct FailingRead : FakeSerialPort {
        using FakeSerialPort::FakeSerialPort;
        int bytes_waiting() override { return 10; }
        int read(std::span<uint8_t>) override { return -1; }
    };
    TestApp t;
    FailingRead failing(t.clock);
    t.app.p.port = &failing;
    t.OpenPort();
    PollReceive(t.app);
    EXPECT_EQ(t.app.s.rx_count, 0);
    EXPECT_TRUE(t.app.s.RxText.isEmpty());
    EXPECT_TRUE(t.app.s.device_removed);
}

TEST(AppendTerminal, CapCutsToTheLast150000) {
    TestApp t;
    t.app.s.TerminalText = QString(199990, 'a');
    AppendTerminal(t.app, QString(20, 'b'));
    ASSERT_EQ(t.app.s.TerminalText.size(), 150000);
    EXPECT_EQ(t.app.s.TerminalText.right(20), QString(20, 'b'));
    AppendTerminal(t.app, "c");  // below the cap now: no cut
    EXPECT_EQ(t.app.s.TerminalText.size(), 150001);
}

// A chunk as long as what the cap keeps, or longer (a flood's tick), against
// the plain rule: append, and beyond 200,000 characters keep the last 150,000.
TEST(AppendTerminal, LongChunksFollowTheSameCap) {
    struct Case {
        qsizetype before, chunk;
    };
    const Case cases[] = {
        {0, 150000},       // fits whole: no cut although it alone fills what a cut keeps
        {50000, 150000},   // exactly at the cap: no cut
        {50001, 150000},   // one past: the chunk is all that stays
        {10, 2000000},     // a 2 MB chunk into almost nothing
        {199000, 149999},  // one short of the keep: the end of the old text stays too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.chunk));
        TestApp t;
        QString before(c.before, 'a');
        for (qsizetype i = 0; i < c.before; i += 97) before[i] = 'o';
        QString chunk(c.chunk, 'b');
        for (qsizetype i = 0; i < c.chunk; i += 89) chunk[i] = 'n';
        t.app.s.TerminalText = before;
        AppendTerminal(t.app, chunk);
        QString expected = before + chunk;
        if (expected.size() > 200000) expected = expected.right(150000);
        EXPECT_TRUE(t.app.s.TerminalText == expected) << t.app.s.TerminalText.size();
        EXPECT_EQ(t.app.terminal_appended, c.chunk);
    }
}

// Two seconds of a flood would gather tens of megabytes for the buffer file:
// past 4 Mi characters the backlog is appended at once, below it waits for
// the two-second timer.
TEST(PollReceive, AFloodsBacklogGoesToTheBufferFileAtOnce) {
    TestApp t;
    t.OpenPort();
    const size_t tick = size_t(kReadChunk) * kMaxChunksPerTick;
    const size_t out_at = 4194304;
    size_t fed = 0;
    while (fed + tick < out_at) {
        t.port.feed(std::string(tick, 'x'));
        fed += tick;
        PollReceive(t.app);
    }
    EXPECT_FALSE(QFile::exists("velkobuff.tpx"));
    EXPECT_EQ(t.app.s.RxBacklog.size(), qsizetype(fed));
    t.port.feed(std::string(out_at - fed, 'y'));
    PollReceive(t.app);
    EXPECT_EQ(QFileInfo("velkobuff.tpx").size(), qint64(out_at));
    EXPECT_TRUE(t.app.s.RxBacklog.isEmpty());
    EXPECT_EQ(t.app.s.rx_backlog_bytes, 0);
    EXPECT_EQ(t.app.s.RxText.size(), qsizetype(out_at));
}

TEST(PollReceive, RxTextKeepsItsLast8MiB) {
    TestApp t;
    t.OpenPort();
    t.app.s.RxText = QString(8388608 - 2, 'a');
    t.port.feed("\x01xy");  // "[1]xy": 5 characters
    PollReceive(t.app);
    ASSERT_EQ(t.app.s.RxText.size(), 8388608);
    EXPECT_TRUE(t.app.s.RxText.endsWith("aa[1]xy"));
}

}  // namespace
}  // namespace velko
