#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/messages.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

constexpr int64_t kCom = 3;

class SendLineTest : public testing::Test {
protected:
    void SetUp() override {
        app.p.port = &port;
        app.p.clock = &clock;
        app.p.tone = &tone;
        app.s.port_paths[kCom] = "/dev/fake";
        ASSERT_TRUE(OpenSerialPort(app, kCom, 115200));
        app.s.open_port = kCom;
    }
    std::string Written() const { return std::string(port.written.begin(), port.written.end()); }

    FakeClock clock;
    FakeSerialPort port{clock};
    FakeTone tone{&clock};
    App app;
};

struct WireCase {
    const char* name;
    QString text;
    QString newline_tx;
    std::string wire;
};

TEST_F(SendLineTest, WritesTextAndLineEndingAsAnsiBytesAndEchoes) {
    const WireCase cases[] = {
        {"default CR", "AT", "\r", "AT\r"},
        {"CR LF", "AT", "\r\n", "AT\r\n"},
        {"LF", "AT", "\n", "AT\n"},
        {"no line ending", "AT", "", "AT"},
        {"empty line sends the ending alone", "", "\r", "\r"},
        {"blanks go out unchanged", "  ", "\r", "  \r"},
        {"Windows-1252 letters", QString::fromUtf8("\xE2\x82\xAC\xC3\xBC\xC3\x9F"), "",
         "\x80\xFC\xDF"},
        {"characters the code page lacks", QString::fromUtf8("\xCE\xA9x\xE2\x86\x92"), "\r",
         "?x?\r"},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        app.s.TerminalText.clear();
        app.s.TrafficText.clear();
        app.s.tx_count = 0;
        app.s.newline_tx = c.newline_tx;
        SendLine(app, c.text);
        EXPECT_EQ(Written(), c.wire);
        EXPECT_EQ(app.s.tx_count, int64_t(c.wire.size()));
        // The terminal shows the typed text and one LF whatever went out.
        EXPECT_EQ(app.s.TerminalText, c.text + QChar(10));
        EXPECT_EQ(app.s.TrafficText, QString::fromLatin1(c.wire.data(), qsizetype(c.wire.size())));
    }
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, EchoOffSendsButLeavesTerminalAndTrafficAlone) {
    app.s.echo = 0;
    app.s.TerminalText = "before";
    SendLine(app, "AT");
    EXPECT_EQ(Written(), "AT\r");
    EXPECT_EQ(app.s.tx_count, 3);
    EXPECT_EQ(app.s.TerminalText, "before");
    EXPECT_TRUE(app.s.TrafficText.isEmpty());
}

TEST_F(SendLineTest, NoOpenPortIsAnErrorAndSendsNothing) {
    app.s.open_port = 0;
    SendLine(app, "AT");
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(app.s.tx_count, 0);
    EXPECT_EQ(app.s.TerminalText, "[SYS] ERROR: Port not open!\n");
    ASSERT_EQ(tone.calls.size(), 1u);
    EXPECT_EQ(tone.calls[0].hz, 100);
}

TEST_F(SendLineTest, FailingWriteIsReportedAndNotCounted) {
    port.fail_writes_errno = EIO;
    SendLine(app, "AT");
    EXPECT_EQ(app.s.tx_count, 0);
    // The echo shows what was typed; the report that follows says it did not go out.
    EXPECT_TRUE(app.s.TerminalText.startsWith(
        "AT\n[SYS] ERROR: Send incomplete: 0 of 3 bytes written"))
        << app.s.TerminalText.toStdString();
    EXPECT_TRUE(app.s.TerminalText.contains("Input/output error"));
    EXPECT_EQ(tone.count(100), 1);
}

TEST_F(SendLineTest, ShortWritesAreContinuedUntilTheWholeLineIsOut) {
    port.max_write_chunk = 2;
    SendLine(app, "HELLO");
    EXPECT_EQ(Written(), "HELLO\r");
    EXPECT_EQ(app.s.tx_count, 6);
    EXPECT_EQ(app.s.TerminalText, "HELLO\n");
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, LongLineIsWrittenCompletely) {
    port.max_write_chunk = 4096;
    const QString line(1 << 20, u'x');
    SendLine(app, line);
    EXPECT_EQ(port.written.size(), size_t(line.size() + 1));
    EXPECT_EQ(app.s.tx_count, line.size() + 1);
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, PortThatStopsTakingBytesGivesUpAtTheDeadline) {
    port.max_write_chunk = 4;
    port.on_write = [](FakeSerialPort& p, std::span<const uint8_t>) { p.max_write_chunk = 0; };
    const int64_t start = clock.now_ms();
    SendLine(app, "HELLO WORLD");  // 12 bytes with CR
    EXPECT_EQ(Written(), "HELL");
    EXPECT_EQ(app.s.tx_count, 4);
    EXPECT_TRUE(app.s.TerminalText.startsWith(
        "HELLO WORLD\n[SYS] ERROR: Send incomplete: 4 of 12 bytes written"))
        << app.s.TerminalText.toStdString();
    EXPECT_EQ(tone.count(100), 1);
    // It waited for the driver, on the clock, until the deadline and no longer.
    EXPECT_EQ(clock.now_ms() - start, WireTimeoutMs(12, 115200) + 10);  // + the error beep
}

TEST(WireTimeout, TwiceTheWireTimeRoundedUpPlusOneSecond) {
    struct Case {
        int64_t bytes, baud, ms;
    };
    const Case cases[] = {
        {0, 115200, 1000},
        {11520, 115200, 3000},           // one second on the wire
        {1, 9600, 1004},                 // 1.04 ms rounds up to 2
        {1000, 0, 1000 + 2 * 10000000},  // a zero rate must not divide by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireTimeoutMs(c.bytes, c.baud), c.ms) << c.bytes << " at " << c.baud;
}

TEST(WriteAllOps, ClosedPortIsNotOpen) {
    FakeClock clock;
    FakeSerialPort port{clock};
    App app;
    app.p.port = &port;
    app.p.clock = &clock;
    const uint8_t bytes[] = {1, 2};
    const WriteAllResult r = WriteAll(app, 5, bytes, 1000);
    EXPECT_EQ(r.status, WriteAllStatus::not_open);
    EXPECT_EQ(r.written, 0);
}

TEST(EchoButton, CaptionFollowsEchoValue) {
    AppState s;
    for (int64_t on : {1, 5, -4}) {
        s.echo = on;
        EXPECT_EQ(EchoButtonCaption(s), "ECHO ON") << on;
    }
    s.echo = 0;
    EXPECT_EQ(EchoButtonCaption(s), "ECHO OFF");
}

}  // namespace
}  // namespace velko
