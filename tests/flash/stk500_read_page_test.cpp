// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "fake_bootloader.h"
#include "flash/stk500_steps.h"

namespace velko {
namespace {

const QString kNothing = QStringLiteral("FFFFFFFFFFFFFFFF");

Bytes Counting(size_t n, uint8_t from = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(from + i);
    return b;
}

TEST(StkReadPage, SendsOneFrameAndTakesThePageTheBoardHolds) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    const Bytes page = Counting(256, 3);
    board.pages[0x1234] = page;
    ASSERT_TRUE(STK_LoadAddress(t.link, t, 0x1234));
    Bytes back(256, 0);
    EXPECT_TRUE(STK_ReadPage(t.link, t, back));
    EXPECT_EQ(back, page);
    ASSERT_EQ(board.writes.size(), 2u);
    // Length big-endian like PROG_PAGE, memory type "F", then CRC_EOP.
    EXPECT_EQ(board.writes[1], (Bytes{0x74, 0x01, 0x00, 0x46, 0x20}));
    EXPECT_TRUE(t.Messages().isEmpty());
    EXPECT_EQ(t.ErrorBeeps(), 0);
    EXPECT_EQ(t.port.pending(), 0u);
}

// A board whose reply comes in parts: each part lands when the client's wait
// on the port reaches its time.
class DribblingPort : public FakeSerialPort {
public:
    explicit DribblingPort(FakeClock& c) : FakeSerialPort(c), clock_(c) {}
    bool wait_readable(int timeout_ms) override {
        if (!parts_.empty() && clock_.now_ms() + timeout_ms >= parts_.front().first) {
            clock_.advance(std::max<int64_t>(parts_.front().first - clock_.now_ms(), 0));
            feed(parts_.front().second);
            parts_.pop_front();
            return true;
        }
        return FakeSerialPort::wait_readable(timeout_ms);
    }
    void later(int64_t after_ms, Bytes part) {
        parts_.emplace_back(clock_.now_ms() + after_ms, std::move(part));
    }

private:
    FakeClock& clock_;
    std::deque<std::pair<int64_t, Bytes>> parts_;
};

TEST(StkReadPage, APageThatArrivesInPartsIsStillWhole) {
    StkLine t;
    DribblingPort port(t.clock);
    StkLink link = OpenLink(port, t.clock);
    const Bytes page = Counting(128, 9);
    port.on_write = [&](FakeSerialPort& p, std::span<const uint8_t>) {
        p.feed(Bytes{0x14});
        port.later(5, Bytes(page.begin(), page.begin() + 40));
        port.later(10, Bytes(page.begin() + 40, page.begin() + 100));
        Bytes tail(page.begin() + 100, page.end());
        tail.push_back(0x10);
        port.later(15, tail);
    };
    Bytes back(128, 0);
    const int64_t t0 = t.clock.now_ms();
    EXPECT_TRUE(STK_ReadPage(link, t, back));
    EXPECT_EQ(back, page);
    EXPECT_EQ(t.clock.now_ms() - t0, 15);
    EXPECT_EQ(t.ErrorBeeps(), 0);
}

struct BrokenReadCase {
    const char* name;
    Bytes reply;
    QString message;
    int64_t waited_ms;  // on the fake clock, from the request to the verdict
};

TEST(StkReadPage, BrokenRepliesAreReportedWithTheBeepAfterTheirTimeOut) {
    Bytes short_page{0x14};
    short_page.resize(1 + 5, 0xAB);
    Bytes wrong_end{0x14};
    wrong_end.resize(1 + 128, 0xAB);
    Bytes no_end = wrong_end;
    wrong_end.push_back(0x11);
    const BrokenReadCase cases[] = {
        {"no reply", {}, "STK_ReadPage: no INSYNC, got $" + kNothing, 2000},
        {"not in sync", {0x15}, "STK_ReadPage: no INSYNC, got $15", 0},
        {"page cut short", short_page, "STK_ReadPage: 5 of 128 bytes", 2000},
        {"wrong end", wrong_end, "STK_ReadPage: no OK, got $11", 0},
        {"no end", no_end, "STK_ReadPage: no OK, got $" + kNothing, 1000},
    };
    for (const BrokenReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        board.scripted[stk::kReadPage] = {c.reply};
        Bytes back(128, 0);
        const int64_t t0 = t.clock.now_ms();
        EXPECT_FALSE(STK_ReadPage(t.link, t, back));
        EXPECT_EQ(t.clock.now_ms() - t0, c.waited_ms);
        EXPECT_EQ(t.Messages(), QStringList{c.message});
        EXPECT_EQ(t.ErrorBeeps(), 1);
    }
}

TEST(StkReadPage, RefusesALengthTheFrameCannotCarry) {
    for (size_t n : {size_t(0), size_t(513)}) {
        SCOPED_TRACE(n);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        Bytes back(n, 0);
        EXPECT_FALSE(STK_ReadPage(t.link, t, back));
        EXPECT_TRUE(board.writes.empty());
        EXPECT_EQ(t.ErrorBeeps(), 1);
    }
}

}  // namespace
}  // namespace velko
