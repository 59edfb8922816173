// SPDX-License-Identifier: GPL-3.0-or-later
// The STK500 client on a line that does not keep to the protocol: bytes that
// come where no reply is due, replies that come after their time-out, and a
// port whose device goes away in the middle of an exchange.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

#include "fake_bootloader.h"
#include "flash/stk500_steps.h"

namespace velko {
namespace {

const QString kNothing = QStringLiteral("FFFFFFFFFFFFFFFF");

struct UnaskedCase {
    const char* name;
    std::function<bool(StkLine&)> run;
    uint8_t cmd;            // the command 'run' sends
    Bytes waiting;          // already in the queue before the command
    Bytes reply;            // the board's answer instead of its own; empty: its own
    int64_t reply_late_ms;  // the answer comes this late
    bool sent;              // the command went out
    QString message;        // the client's, empty for none
};

TEST(StkUnasked, BytesWhereNoReplyIsDueFailTheExchangeAndAreDropped) {
    const auto load = [](StkLine& a) { return STK_LoadAddress(a.link, a, 64); };
    const auto page = [](StkLine& a) { return STK_ProgPage(a.link, a, Bytes(128, 0x5A), 128); };
    const auto sign = [](StkLine& a) { return STK_ReadSign(a.link, a).has_value(); };
    const uint8_t L = stk::kLoadAddress, P = stk::kProgPage, S = stk::kReadSign;
    const UnaskedCase cases[] = {
        {"a good reply", load, L, {}, {}, 0, true, ""},
        {"an earlier reply still waiting",
         load,
         L,
         {0x14, 0x10},
         {},
         0,
         false,
         "STK error: 2 unasked bytes before LOAD_ADDRESS: $14 $10"},
        {"before a page",
         page,
         P,
         {0x14, 0x10},
         {},
         0,
         false,
         "STK error: 2 unasked bytes before PROG_PAGE: $14 $10"},
        {"before the signature",
         sign,
         S,
         {0x33},
         {},
         0,
         false,
         "STK error: 1 unasked bytes before READ_SIGN: $33"},
        {"only the first eight are named",
         load,
         L,
         Bytes(12, 0xAA),
         {},
         0,
         false,
         "STK error: 12 unasked bytes before LOAD_ADDRESS: $AA $AA $AA $AA $AA $AA $AA $AA ..."},
        {"a reply with another behind it",
         page,
         P,
         {},
         {0x14, 0x10, 0x14, 0x10},
         0,
         true,
         "STK error: 2 unasked bytes after the reply: $14 $10"},
        {"a signature with more behind it",
         sign,
         S,
         {},
         {0x14, 0x1E, 0x95, 0x0F, 0x10, 0x10},
         0,
         true,
         "STK error: 1 unasked bytes after the reply: $10"},
        {"a reply after the time-out is not taken",
         page,
         P,
         {},
         {},
         4001,
         true,
         "STK sync error: $" + kNothing + " $" + kNothing},
        {"a reply just inside it is", page, P, {}, {}, 1999, true, ""},
    };
    for (const UnaskedCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        t.port.feed(c.waiting);
        if (!c.reply.empty()) board.scripted[c.cmd] = {c.reply};
        if (c.reply_late_ms > 0) board.delays[c.cmd] = {c.reply_late_ms};
        EXPECT_EQ(c.run(t), c.message.isEmpty());
        EXPECT_EQ(!board.commands.empty(), c.sent);
        const QStringList m = t.Messages().filter(QRegularExpression("^STK (sync )?error"));
        EXPECT_EQ(m, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(t.ErrorBeeps(), c.message.isEmpty() ? 0 : 1);
        if (c.reply_late_ms <= 2000) {
            EXPECT_EQ(t.port.pending(), 0u) << "what failed the exchange is dropped";
        }
    }
}

// The late answer that made three pages look written: a reply that arrives
// after its time-out must not be read as the answer to the next command.
TEST(StkUnasked, AReplyThatComesAfterItsTimeOutFailsTheNextCommand) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    board.delays[stk::kLoadAddress] = {2500};
    EXPECT_FALSE(STK_LoadAddress(t.link, t, 0));  // gave up after 2 x 1000 ms
    t.clock.advance(600);                         // the answer is in by now
    EXPECT_FALSE(STK_ProgPage(t.link, t, Bytes(128, 1), 128));
    EXPECT_TRUE(board.pages.empty()) << "the page was never sent";
    EXPECT_TRUE(t.Messages().contains("STK error: 2 unasked bytes before PROG_PAGE: $14 $10"));
    EXPECT_TRUE(STK_LoadAddress(t.link, t, 0)) << "the line is clean again";
}

TEST(StkUnasked, GetSyncStillFlushesWhatTheSketchLeftBehind) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    t.port.feed(std::string("count 12\r\n"));
    EXPECT_EQ(STK_GetSyncAttempt(t.link, t), 1);
    EXPECT_EQ(t.ErrorBeeps(), 0);
}

TEST(StkUnasked, LeavingProgrammingModeDropsWhatAFailureLeftBehind) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    t.port.feed(Bytes{0x14, 0x10, 0x99});
    STK_LeaveProgMode(t.link, t);
    EXPECT_EQ(board.commands, std::vector<Bytes>{Bytes({stk::kLeaveProgMode, stk::kCrcEop})});
    EXPECT_EQ(t.ErrorBeeps(), 0);
    EXPECT_EQ(t.port.pending(), 0u);
}

struct LostCase {
    const char* name;
    std::function<bool(StkLine&)> run;
    bool sends = true;
};

// A board unplugged mid-exchange: the client returns at once, says nothing
// itself (the caller reports the lost port once) and sends nothing more.
TEST(StkLostPort, EveryExchangeEndsAtOnceAndQuietlyWhenThePortHangsUp) {
    const LostCase cases[] = {
        {"sync", [](StkLine& a) { return STK_GetSyncAttempt(a.link, a) > 0; }},
        {"set device", [](StkLine& a) { return STK_SetDevice(a.link, a); }},
        {"enter", [](StkLine& a) { return STK_EnterProgMode(a.link, a); }},
        {"signature", [](StkLine& a) { return STK_ReadSign(a.link, a).has_value(); }},
        {"load address", [](StkLine& a) { return STK_LoadAddress(a.link, a, 0); }},
        {"page", [](StkLine& a) { return STK_ProgPage(a.link, a, Bytes(128, 0), 128); }},
        {"read page",
         [](StkLine& a) {
             Bytes back(128);
             return STK_ReadPage(a.link, a, back);
         }},
        {"reply check", [](StkLine& a) { return STK_CheckReply(a.link, a, 2000); }, false},
    };
    for (const LostCase& c : cases) {
        for (const bool before : {true, false}) {
            if (!before && !c.sends) continue;
            SCOPED_TRACE(std::string(c.name) + (before ? ", gone before" : ", gone after sending"));
            StkLine t;
            t.OpenPort();
            FakeBootloader board(t.port);
            board.silent = true;
            if (before) t.port.hang_up();
            auto inner = t.port.on_write;
            t.port.on_write = [inner](FakeSerialPort& p, std::span<const uint8_t> b) {
                inner(p, b);
                p.hang_up();
            };
            const int64_t t0 = t.clock.now_ms();
            EXPECT_FALSE(c.run(t));
            EXPECT_TRUE(STK_PortLost(t.link));
            EXPECT_EQ(t.clock.now_ms(), t0) << "waited on a port that is gone";
            EXPECT_TRUE(t.Messages().filter("error").isEmpty())
                << t.Messages().join('\n').toStdString();
            EXPECT_TRUE(t.Messages().filter("no ").isEmpty());
            EXPECT_EQ(t.ErrorBeeps(), 0);
            EXPECT_LE(board.commands.size(), before ? 0u : 1u);
        }
    }
}

TEST(StkLostPort, AVanishedDeviceNodeCountsAsGoneAndASilentBoardDoesNot) {
    StkLine t;
    t.OpenPort();
    EXPECT_FALSE(STK_PortLost(t.link));
    t.link.node = "/no/such/device";
    EXPECT_TRUE(STK_PortLost(t.link));
    EXPECT_EQ(STK_ReadByte(t.link, 1000), -1);
    t.port.close();  // no port at all is not a lost one: replies just time out
    EXPECT_FALSE(STK_PortLost(t.link));
}

}  // namespace
}  // namespace velko
