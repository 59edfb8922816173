// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/messages.h"
#include "fake_bootloader.h"
#include "flash/flash_host.h"
#include "flash/stk500_steps.h"
#include "support/test_app.h"

namespace velko {
namespace {

const QString kNothing = QStringLiteral("FFFFFFFFFFFFFFFF");

Bytes Fill(size_t n, uint8_t v) {
    return Bytes(n, v);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct FrameCase {
    const char* name;
    std::function<bool(StkLine&)> run;
    std::vector<Bytes> writes;  // each write call the client makes
    QStringList messages;
};

Bytes DeviceFrame() {
    Bytes f{0x42, 0x86, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x03, 0xFF, 0xFF,
            0xFF, 0xFF, 0x00, 0x80, 0x04, 0x00, 0x00, 0x00, 0x80, 0x00, 0x20};
    return f;
}

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
    return b;
}

TEST(StkFrames, EachOperationSendsItsExactWritesAndSucceedsOnAGoodReply) {
    const Bytes page100 = Counting(100);
    const FrameCase cases[] = {
        {"sync",
         [](StkLine& a) { return STK_GetSync(a.link, a); },
         {{0x30}, {0x20}},
         {"STK: FlushRX...", "STK: GetSync attempt 1"}},
        {"set device",
         [](StkLine& a) { return STK_SetDevice(a.link, a); },
         {DeviceFrame()},
         {"STK: SetDevice..."}},
        {"enter",
         [](StkLine& a) { return STK_EnterProgMode(a.link, a); },
         {{0x50}, {0x20}},
         {"STK: EnterProgMode..."}},
        {"leave",
         [](StkLine& a) {
             STK_LeaveProgMode(a.link, a);
             return true;
         },
         {{0x51}, {0x20}},
         {"STK: LeaveProgMode..."}},
        {"read sign",
         [](StkLine& a) { return STK_ReadSign(a.link, a).has_value(); },
         {{0x75}, {0x20}},
         {"STK: ReadSign...", "STK: Sig = $1E $95 $F",
          "STK: Standard-Bootloader (Original Optiboot oder kompatibel)"}},
        {"load address",
         [](StkLine& a) { return STK_LoadAddress(a.link, a, 0x3FC0); },
         {{0x55, 0xC0, 0x3F, 0x20}},
         {}},
        {"load address keeps 16 bits",
         [](StkLine& a) { return STK_LoadAddress(a.link, a, 0x13FC0); },
         {{0x55, 0xC0, 0x3F, 0x20}},
         {}},
        {"short page padded with FF",
         [&](StkLine& a) { return STK_ProgPage(a.link, a, page100, 128); },
         {{0x64, 0x00, 0x80, 0x46}, Concat({page100, Fill(28, 0xFF)}), {0x20}},
         {}},
        {"512-byte page, length big-endian",
         [](StkLine& a) { return STK_ProgPage(a.link, a, Fill(512, 0xA5), 512); },
         {{0x64, 0x02, 0x00, 0x46}, Fill(512, 0xA5), {0x20}},
         {}},
        {"data longer than the page is cut",
         [&](StkLine& a) { return STK_ProgPage(a.link, a, page100, 64); },
         {{0x64, 0x00, 0x40, 0x46}, Bytes(page100.begin(), page100.begin() + 64), {0x20}},
         {}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        EXPECT_TRUE(c.run(t));
        EXPECT_EQ(board.writes, c.writes);
        EXPECT_EQ(t.Messages(), c.messages);
        EXPECT_EQ(t.ErrorBeeps(), 0);
        EXPECT_EQ(t.port.pending(), 0u);
    }
}

TEST(StkReadByte, TimesOutExactlyAndWakesWhenAByteArrives) {
    StkLine t;
    t.OpenPort();
    const int64_t t0 = t.clock.now_ms();
    EXPECT_EQ(STK_ReadByte(t.link, 400), -1);
    EXPECT_EQ(t.clock.now_ms() - t0, 400);

    t.port.feed(std::string("\x99"));
    const int64_t t1 = t.clock.now_ms();
    EXPECT_EQ(STK_ReadByte(t.link, 400), 0x99);
    EXPECT_EQ(t.clock.now_ms(), t1);

    // The time-out is tested before the port, so nothing is read in no time.
    t.port.feed(std::string("\x42"));
    EXPECT_EQ(STK_ReadByte(t.link, 0), -1);
    EXPECT_EQ(t.port.pending(), 1u);
}

// A port whose byte comes in while the client waits on it.
class LatePort : public FakeSerialPort {
public:
    LatePort(FakeClock& c, int64_t at) : FakeSerialPort(c), clock_(c), at_(at) {}
    bool wait_readable(int timeout_ms) override {
        ++waits;
        longest_wait = std::max(longest_wait, timeout_ms);
        if (!fed_ && clock_.now_ms() + timeout_ms >= at_) {
            clock_.advance(std::max<int64_t>(at_ - clock_.now_ms(), 0));
            feed(std::string("\x14"));
            fed_ = true;
            return true;
        }
        return FakeSerialPort::wait_readable(timeout_ms);
    }
    int waits = 0;
    int longest_wait = 0;

private:
    FakeClock& clock_;
    int64_t at_;
    bool fed_ = false;
};

TEST(StkReadByte, WaitsOnThePortAMillisecondAtATimeAndReturnsOnArrival) {
    FakeClock clock;
    LatePort port(clock, clock.now_ms() + 37);
    StkLink link = OpenLink(port, clock);
    const int64_t t0 = clock.now_ms();
    EXPECT_EQ(STK_ReadByte(link, 1000), 0x14);
    EXPECT_EQ(clock.now_ms() - t0, 37);
    EXPECT_EQ(port.longest_wait, 1);
    EXPECT_EQ(clock.total_slept(), 36);  // only the waits on the port, no extra sleeps
}

// A hung-up device: readable at once, yet nothing to read.
class HungPort : public FakeSerialPort {
public:
    using FakeSerialPort::FakeSerialPort;
    bool wait_readable(int) override {
        ++waits;
        return true;
    }
    int waits = 0;
};

TEST(StkReadByte, NeitherAHungUpPortNorAClosedOneMakesItSpin) {
    FakeClock clock;
    HungPort port(clock);
    StkLink link = OpenLink(port, clock);
    EXPECT_EQ(STK_ReadByte(link, 50), -1);
    EXPECT_EQ(port.waits, 50);
    EXPECT_EQ(clock.total_slept(), 50);

    port.close();
    port.waits = 0;
    EXPECT_EQ(STK_ReadByte(link, 30), -1);
    EXPECT_EQ(port.waits, 0);
    EXPECT_EQ(clock.total_slept(), 80);
}

struct ReplyCase {
    const char* name;
    std::string waiting;
    bool ok;
    QString message;
    int64_t elapsed;
};

TEST(StkCheckReply, ReportsBothBytesInHexAndWaitsTheFullTimeOutForEach) {
    const ReplyCase cases[] = {
        {"good", "\x14\x10", true, "", 0},
        {"silent", "", false, "STK sync error: $" + kNothing + " $" + kNothing, 2 * 400},
        {"only insync", "\x14", false, "STK sync error: $14 $" + kNothing, 400},
        {"no leading zero", "\x0F\x10", false, "STK sync error: $F $10", 0},
        {"second read even after a wrong first", "\x15\x10", false, "STK sync error: $15 $10", 0},
        {"reversed", std::string("\x10\x14", 2), false, "STK sync error: $10 $14", 0},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        t.port.feed(c.waiting);
        const int64_t t0 = t.clock.now_ms();
        EXPECT_EQ(STK_CheckReply(t.link, t, 400), c.ok);
        EXPECT_EQ(t.clock.now_ms() - t0, c.elapsed);
        EXPECT_EQ(t.Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(t.ErrorBeeps(), c.ok ? 0 : 1);
        EXPECT_EQ(t.port.pending(), 0u);
    }
}

TEST(StkGetSync, ASilentBoardGetsSixAttemptsInFiveAndAHalfSeconds) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    board.silent = true;
    const int64_t t0 = t.clock.now_ms();
    EXPECT_FALSE(STK_GetSync(t.link, t));
    EXPECT_EQ(t.clock.now_ms() - t0, 6 * (2 * 400 + 50));
    QStringList expected{"STK: FlushRX..."};
    for (int i = 1; i <= 6; ++i)
        expected << "STK: GetSync attempt " + QString::number(i)
                 << "STK sync error: $" + kNothing + " $" + kNothing;
    EXPECT_EQ(t.Messages(), expected);
    EXPECT_EQ(t.ErrorBeeps(), 6);
    EXPECT_EQ(board.writes.size(), 12u);
    EXPECT_EQ(board.commands, std::vector<Bytes>(6, Bytes{0x30, 0x20}));
}

TEST(StkGetSync, StopsAtTheFirstGoodReply) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    board.ignore_syncs = 2;
    EXPECT_TRUE(STK_GetSync(t.link, t));
    EXPECT_EQ(board.commands.size(), 3u);
    EXPECT_EQ(t.Messages().filter("GetSync attempt").size(), 3);
    EXPECT_EQ(t.ErrorBeeps(), 2);
}

TEST(StkGetSync, GarbageBeforeAndBetweenAttemptsIsFlushed) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    // A sketch's last output waits in the queue, and the first answer comes
    // with noise behind it.
    t.port.feed(std::string("Hello from the sketch\r\n"));
    board.scripted[0x30] = {{0x15, 0x14, 0x10, 0x33}};
    EXPECT_TRUE(STK_GetSync(t.link, t));
    EXPECT_EQ(board.commands.size(), 2u);
    EXPECT_TRUE(t.Messages().contains("STK sync error: $15 $14"));
    EXPECT_EQ(t.port.pending(), 0u);
}

TEST(StkFlushRX, DropsWhatWaitsButNoMoreThan64KiB) {
    StkLine t;
    t.OpenPort();
    t.port.feed(std::string(100000, 'x'));
    STK_FlushRX(t.link);
    EXPECT_EQ(t.port.pending(), size_t(100000 - 65536));
    STK_FlushRX(t.link);
    EXPECT_EQ(t.port.pending(), 0u);
}

// A sketch that never stops talking: every read takes a millisecond and
// more has come in by then.
class StreamingPort : public FakeSerialPort {
public:
    StreamingPort(FakeClock& c) : FakeSerialPort(c), clock_(c) {}
    int read(std::span<uint8_t> into) override {
        const int got = FakeSerialPort::read(into.first(std::min<size_t>(into.size(), 10)));
        clock_.advance(1);
        feed(std::string(10, 's'));
        return got;
    }

private:
    FakeClock& clock_;
};

TEST(StkFlushRX, GivesUpAfter100MillisecondsOfEndlessInput) {
    FakeClock clock;
    StreamingPort port(clock);
    StkLink link = OpenLink(port, clock);
    port.feed(std::string(10, 's'));
    const int64_t t0 = clock.now_ms();
    STK_FlushRX(link);
    EXPECT_EQ(clock.now_ms() - t0, 100);
}

struct SignCase {
    const char* name;
    std::string reply;
    bool ok;
    std::optional<bool> extended_after;  // none: the read found nothing out
    QStringList messages;
    int beeps;
};

TEST(StkReadSign, RecognisesTheBootloaderAndReportsBrokenFrames) {
    const QString std_bl = "STK: Standard-Bootloader (Original Optiboot oder kompatibel)";
    const QString tpx = "STK: *** TPX Bootloader erkannt! Erweiterter Modus aktiv ***";
    const SignCase cases[] = {
        {"ATmega328P", "\x14\x1E\x95\x0F\x10", true, false, {"STK: Sig = $1E $95 $F", std_bl}, 0},
        {"extended", "\x14TPX\x10", true, true, {"STK: Sig = $54 $50 $58", tpx}, 0},
        {"no reply", "", false, std::nullopt, {"STK_ReadSign: no INSYNC, got $" + kNothing}, 1},
        {"no insync",
         "\x15\x1E\x95\x0F\x10",
         false,
         std::nullopt,
         {"STK_ReadSign: no INSYNC, got $15"},
         1},
        {"cut short",
         "\x14\x1E\x95",
         false,
         std::nullopt,
         {"STK_ReadSign: no OK, got $" + kNothing},
         1},
        {"wrong end",
         "\x14\x1E\x95\x0F\x11",
         false,
         std::nullopt,
         {"STK_ReadSign: no OK, got $11"},
         1},
        {"missing signature bytes only fail to match",
         std::string("\x14\x10", 2),
         false,
         std::nullopt,
         {"STK_ReadSign: no OK, got $" + kNothing},
         1},
    };
    for (const SignCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        board.scripted[0x75] = {Bytes(c.reply.begin(), c.reply.end())};
        const std::optional<StkSignFound> found = STK_ReadSign(t.link, t);
        EXPECT_EQ(found.has_value(), c.ok);
        // What the read found about the bootloader; a failed read tells nothing,
        // so whoever remembers the last one keeps it.
        EXPECT_EQ(found ? std::optional(found->extended) : std::nullopt, c.extended_after);
        EXPECT_EQ(t.Messages(), QStringList{"STK: ReadSign..."} + c.messages);
        EXPECT_EQ(t.ErrorBeeps(), c.beeps);
        if (c.ok) {
            EXPECT_EQ(found->sig.s1, uint8_t(c.reply[1]));
            EXPECT_EQ(found->sig.s3, uint8_t(c.reply[3]));
        }
    }
}

TEST(StkReadSign, WaitsASecondForInsyncAndHalfASecondForEachLaterByte) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    board.scripted[0x75] = {{0x14}};
    const int64_t t0 = t.clock.now_ms();
    EXPECT_FALSE(STK_ReadSign(t.link, t).has_value());
    EXPECT_EQ(t.clock.now_ms() - t0, 4 * 500);
    board.silent = true;
    const int64_t t1 = t.clock.now_ms();
    EXPECT_FALSE(STK_ReadSign(t.link, t).has_value());
    EXPECT_EQ(t.clock.now_ms() - t1, 1000);
}

struct TimeoutCase {
    const char* name;
    std::function<void(StkLine&)> run;
    int64_t silent_ms;
};

TEST(StkTimeouts, EachReplyCheckWaitsTwiceItsTimeOutOnASilentBoard) {
    const TimeoutCase cases[] = {
        {"set device", [](StkLine& a) { EXPECT_FALSE(STK_SetDevice(a.link, a)); }, 2 * 1000},
        {"enter", [](StkLine& a) { EXPECT_FALSE(STK_EnterProgMode(a.link, a)); }, 2 * 1000},
        {"leave", [](StkLine& a) { STK_LeaveProgMode(a.link, a); }, 2 * 500},
        {"load address", [](StkLine& a) { EXPECT_FALSE(STK_LoadAddress(a.link, a, 0)); }, 2 * 1000},
        {"page", [](StkLine& a) { EXPECT_FALSE(STK_ProgPage(a.link, a, Fill(128, 0), 128)); },
         2 * 2000},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        board.silent = true;
        const int64_t t0 = t.clock.now_ms();
        c.run(t);
        EXPECT_EQ(t.clock.now_ms() - t0, c.silent_ms);
        EXPECT_TRUE(t.Messages().contains("STK sync error: $" + kNothing + " $" + kNothing));
        EXPECT_EQ(t.ErrorBeeps(), 1);
    }
}

struct OptionsCase {
    const char* name;
    StkOptions options;
    std::function<void(StkLine&)> run;
    int64_t silent_ms;
};

// A link made for another board waits as long as its options say, reply by reply.
TEST(StkOptions, EachWaitTakesItsTimeOutFromTheOptions) {
    const auto with = [](auto set) {
        StkOptions o;
        set(o);
        return o;
    };
    const OptionsCase cases[] = {
        {"sync", with([](StkOptions& o) { o.sync_reply_ms = 25; }),
         [](StkLine& a) { EXPECT_FALSE(STK_GetSync(a.link, a)); }, 6 * (2 * 25 + 50)},
        {"set device", with([](StkOptions& o) { o.reply_ms = 300; }),
         [](StkLine& a) { EXPECT_FALSE(STK_SetDevice(a.link, a)); }, 2 * 300},
        {"leave", with([](StkOptions& o) { o.leave_reply_ms = 40; }),
         [](StkLine& a) { STK_LeaveProgMode(a.link, a); }, 2 * 40},
        {"page", with([](StkOptions& o) { o.page_reply_ms = 700; }),
         [](StkLine& a) { EXPECT_FALSE(STK_ProgPage(a.link, a, Fill(128, 0), 128)); }, 2 * 700},
        {"signature bytes", with([](StkOptions& o) { o.sign_byte_ms = 30; }),
         [](StkLine& a) {
             // Only INSYNC comes, then nothing.
             a.port.on_write = [](FakeSerialPort& p, std::span<const uint8_t> b) {
                 if (b.size() == 1 && b[0] == stk::kCrcEop) p.feed(Bytes{stk::kInSync});
             };
             EXPECT_FALSE(STK_ReadSign(a.link, a).has_value());
         },
         4 * 30},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.link.options = c.options;
        t.OpenPort();
        FakeBootloader board(t.port);
        board.silent = true;
        const int64_t t0 = t.clock.now_ms();
        c.run(t);
        EXPECT_EQ(t.clock.now_ms() - t0, c.silent_ms);
    }
}

struct StuckCase {
    int64_t fallback_rate;
    int64_t write_ms;  // how long the 22 bytes of SET_DEVICE may take to get out
};

// A board found at the fallback rate gets the time its wire needs: a write is
// bounded by the slower of the two rates (twice its wire time and a second).
TEST(StkOptions, AStuckDriverIsGivenTheWireTimeOfTheSlowerRate) {
    const StuckCase cases[] = {
        {0, 2 * 2 + 1000},       // 1.9 ms at 115200 baud
        {1200, 2 * 184 + 1000},  // 183.3 ms at 1200 baud
        {230400, 2 * 2 + 1000},  // a faster fallback shortens nothing
    };
    for (const StuckCase& c : cases) {
        SCOPED_TRACE(c.fallback_rate);
        StkLine t;
        t.link.options.fallback_rate = c.fallback_rate;
        t.link.options.reply_ms = 1;
        t.OpenPort();
        t.port.max_write_chunk = 0;  // the driver takes nothing
        const int64_t t0 = t.clock.now_ms();
        EXPECT_FALSE(STK_SetDevice(t.link, t));
        EXPECT_EQ(t.clock.now_ms() - t0, c.write_ms + 2 * 1);
        EXPECT_TRUE(t.port.written.empty());
    }
}

TEST(StkProgPage, AWholePageArrivesThroughADriverThatTakesOneByteAtATime) {
    StkLine t;
    t.OpenPort();
    FakeBootloader board(t.port);
    t.port.max_write_chunk = 1;
    const Bytes page = Counting(128);
    EXPECT_TRUE(STK_LoadAddress(t.link, t, 64));
    EXPECT_TRUE(STK_ProgPage(t.link, t, page, 128));
    EXPECT_EQ(board.pages[64], page);
    EXPECT_EQ(board.writes.size(), 4u + 4u + 128u + 1u);
}

TEST(StkProgPage, RefusesALengthTheFrameCannotCarry) {
    for (int n : {0, -1, 513}) {
        SCOPED_TRACE(n);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        EXPECT_FALSE(STK_ProgPage(t.link, t, Fill(600, 0), n));
        EXPECT_TRUE(board.writes.empty());
        EXPECT_EQ(t.ErrorBeeps(), 1);
    }
}

// The client itself only says what happened: each failure with the bytes
// its message names, and no message or beep of its own.
TEST(StkClient, ResultsCarryWhatTheMessageNamesAndTheClientWritesNothing) {
    struct Case {
        const char* name;
        std::string waiting;  // in the queue before the exchange
        std::function<StkResult(StkLine&)> run;
        std::optional<Bytes> answer;  // the board's answer to the command; none: it is silent
        StkStatus status;
        QString text;
    };
    Bytes page(128);
    const auto read4 = [&page](StkLine& a) {
        return StkReadPage(a.link, std::span(page.data(), 4));
    };
    const auto check = [](StkLine& a) { return StkCheckReply(a.link, 400); };
    const Case cases[] = {
        {"good reply", "\x14\x10", check, std::nullopt, StkStatus::ok, ""},
        {"wrong bytes", "\x15\x11", check, std::nullopt, StkStatus::bad_reply,
         "STK sync error: $15 $11"},
        {"unasked bytes after the reply", std::string("\x14\x10\x10", 3), check, std::nullopt,
         StkStatus::unasked, "STK error: 1 unasked bytes after the reply: $10"},
        {"unasked bytes before a command", "\x01\x02\x03",
         [](StkLine& a) { return StkEnterProgMode(a.link); }, std::nullopt, StkStatus::unasked,
         "STK error: 3 unasked bytes before ENTER_PROGMODE: $1 $2 $3"},
        {"more unasked bytes than the message shows", std::string(9, '\x7F'),
         [](StkLine& a) { return StkLoadAddress(a.link, 0); }, std::nullopt, StkStatus::unasked,
         "STK error: 9 unasked bytes before LOAD_ADDRESS: $7F $7F $7F $7F $7F $7F $7F $7F ..."},
        {"page too long for the frame", "",
         [&page](StkLine& a) { return StkProgPage(a.link, page, 513); }, std::nullopt,
         StkStatus::bad_length, "ERROR: PROG_PAGE length 513 not in 1..512!"},
        {"a page read that gets no insync", "", read4, std::nullopt, StkStatus::no_insync,
         "STK_ReadPage: no INSYNC, got $" + kNothing},
        {"a page read cut short", "", read4, Bytes{0x14, 0x01, 0x02}, StkStatus::short_data,
         "STK_ReadPage: 2 of 4 bytes"},
        {"a page read with a wrong end", "", read4, Bytes{0x14, 1, 2, 3, 4, 0x11}, StkStatus::no_ok,
         "STK_ReadPage: no OK, got $11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StkLine t;
        t.OpenPort();
        FakeBootloader board(t.port);
        board.silent = !c.answer;
        if (c.answer) board.scripted[stk::kReadPage] = {*c.answer};
        t.port.feed(c.waiting);
        const StkResult r = c.run(t);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(StkResultText(r), c.text);
        EXPECT_TRUE(t.Messages().isEmpty());
        EXPECT_TRUE(t.tone.calls.empty());
    }
}

TEST(StkClient, AGoneBoardEndsAnExchangeAsPortLostWithNothingToSay) {
    StkLine t;
    t.OpenPort();
    t.port.hang_up();
    const StkResult r = StkSetDevice(t.link);
    EXPECT_EQ(r.status, StkStatus::port_lost);
    EXPECT_TRUE(StkResultText(r).isEmpty());
    EXPECT_FALSE(ReportStk(t, r));
    EXPECT_TRUE(t.Messages().isEmpty());
    EXPECT_EQ(t.ErrorBeeps(), 0);
}

TEST(StkClient, WithoutAnOpenPortNothingIsSentAndEveryReplyTimesOut) {
    StkLine t;
    FakeBootloader board(t.port);
    const int64_t t0 = t.clock.now_ms();
    EXPECT_FALSE(STK_EnterProgMode(t.link, t));
    EXPECT_EQ(t.clock.now_ms() - t0, 2000);
    EXPECT_TRUE(board.writes.empty());
}

TEST(StkClient, WithSystemMessagesOffOnlyTheBeepsRemain) {
    TestApp t;  // the steps' lines go where the program's system messages go
    t.app.s.sysmsg = false;
    AppFlashHost host(t.app);
    StkLink link = OpenLink(t.port, t.clock);
    FakeBootloader board(t.port);
    board.silent = true;
    EXPECT_FALSE(STK_GetSync(link, host));
    EXPECT_TRUE(t.app.s.TerminalText.isEmpty());
    EXPECT_EQ(t.tone.count(kErrorBeepHz), 6);
}

}  // namespace
}  // namespace velko
