// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <QFile>

#include "app/messages.h"
#include "log/log_file.h"
#include "platform/fake_clock.h"
#include "platform/fake_seams.h"
#include "platform/fake_serial_port.h"
#include "serial/board_reset.h"
#include "serial/connection.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"
#include "serial/write_queue.h"
#include "session/timer_work.h"
#include "support/recording_view.h"
#include "support/test_app.h"
#include "terminal/receive.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

constexpr int64_t kCom = 3;

class SendLineTest : public testing::Test {
public:
    void SetUp() override {
        app.p.port = &port;
        app.p.clock = &clock;
        app.p.tone = &tone;
        app.s.port_paths[kCom] = "/dev/null";  // a character device: the port counts as present
        ASSERT_TRUE(OpenSerialPort(app, kCom, 115200));
        app.s.open_port = kCom;
    }
    std::string Written() const { return std::string(port.written.begin(), port.written.end()); }
    // Timer 1, as the event loop runs it every 50 ms.
    void Tick() { DispatchTimer(app, Timer::poll); }

    FakeClock clock;
    FakeSerialPort port{clock};
    FakeTone tone{&clock};
    RecordedApp app;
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
    app.s.echo = false;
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
    EXPECT_TRUE(
        app.s.TerminalText.startsWith("AT\n[SYS] ERROR: Send incomplete: 0 of 3 bytes written"))
        << app.s.TerminalText.toStdString();
    EXPECT_TRUE(app.s.TerminalText.contains("Input/output error"));
    EXPECT_EQ(tone.count(100), 1);
}

TEST_F(SendLineTest, ShortWritesAreContinuedAtEachTick) {
    port.max_write_chunk = 2;
    SendLine(app, "HELLO");
    // The echo is there at once; the bytes follow as the port takes them.
    EXPECT_EQ(app.s.TerminalText, "HELLO\n");
    const char* after_tick[] = {"HE", "HELL", "HELLO\r", "HELLO\r"};
    for (const char* expected : after_tick) {
        EXPECT_EQ(Written(), expected);
        EXPECT_EQ(app.s.tx_count, int64_t(std::strlen(expected)));
        Tick();
    }
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, LongLineGoesOutWholeWithoutHoldingTheCaller) {
    port.max_write_chunk = 4096;
    QString line;
    for (int i = 0; i < (1 << 20); ++i) line += QChar(u'a' + i % 26);
    const int64_t start = clock.now_ms();
    SendLine(app, line);
    EXPECT_EQ(clock.now_ms(), start) << "SendLine waited for the port";
    EXPECT_EQ(port.written.size(), 4096u);
    for (int i = 0; i < 300 && port.written.size() < size_t(line.size() + 1); ++i) Tick();
    EXPECT_EQ(Written(), line.toStdString() + "\r");
    EXPECT_EQ(app.s.tx_count, line.size() + 1);
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, FullDriverIsWaitedForUntilItTakesAgain) {
    port.max_write_chunk = 0;  // every write: EAGAIN
    SendLine(app, "AT");
    for (int i = 0; i < 5; ++i) {
        clock.advance(50);
        Tick();
    }
    EXPECT_TRUE(port.written.empty());
    port.max_write_chunk = -1;
    Tick();
    EXPECT_EQ(Written(), "AT\r");
    EXPECT_EQ(app.s.TerminalText, "AT\n");
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, PortThatStopsTakingBytesIsReportedWhenItsTimeIsUp) {
    port.max_write_chunk = 4;
    port.on_write = [](FakeSerialPort& p, std::span<const uint8_t>) { p.max_write_chunk = 0; };
    const int64_t start = clock.now_ms();
    SendLine(app, "HELLO WORLD");  // 12 bytes with CR
    EXPECT_EQ(clock.now_ms(), start);
    EXPECT_EQ(Written(), "HELL");
    EXPECT_EQ(app.s.tx_count, 4);
    clock.advance(WireTimeoutMs(12, 115200) - 1);
    Tick();
    EXPECT_EQ(app.s.TerminalText, "HELLO WORLD\n");
    clock.advance(1);
    Tick();
    EXPECT_EQ(app.s.TerminalText,
              "HELLO WORLD\n[SYS] ERROR: Send incomplete: 4 of 12 bytes written (the port "
              "stopped taking data)\n");
    EXPECT_EQ(tone.count(100), 1);
    port.max_write_chunk = -1;
    Tick();
    EXPECT_EQ(Written(), "HELL") << "a line that was given up went on";
}

TEST_F(SendLineTest, QueuedLineFollowsAndItsTimeStartsWhenItsTurnComes) {
    port.max_write_chunk = 4;
    // The port stalls once the first line is out.
    port.on_write = [](FakeSerialPort& p, std::span<const uint8_t>) {
        if (p.written.size() >= 12) p.max_write_chunk = 0;
    };
    SendLine(app, "HELLO WORLD");
    SendLine(app, "AT");
    EXPECT_EQ(app.s.TerminalText, "HELLO WORLD\nAT\n");
    clock.advance(WireTimeoutMs(12, 115200) - 1);
    Tick();
    EXPECT_EQ(Written(), "HELLO WORLD\r");
    clock.advance(2);  // past the first line's time, within the second's
    Tick();
    EXPECT_EQ(app.s.TerminalText, "HELLO WORLD\nAT\n");
    port.max_write_chunk = -1;
    Tick();
    EXPECT_EQ(Written(), "HELLO WORLD\rAT\r");
    EXPECT_EQ(app.s.tx_count, 15);
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(SendLineTest, FullQueueRefusesTheLineAndSaysSo) {
    port.max_write_chunk = 0;
    struct Case {
        const char* name;
        int waiting_lines;  // queued behind the one going out
        qsizetype next_chars;
        bool taken;
    };
    const Case cases[] = {
        {"a short line behind fifteen", 15, 1, true},
        {"a short line behind sixteen", 16, 1, false},
        {"a line that fits the bytes left", 1, WriteQueue::kMaxWaitingBytes - 3, true},
        {"a line one byte too long", 1, WriteQueue::kMaxWaitingBytes - 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString head(3 << 20, u'h');  // larger than the bound: an empty queue takes any line
        SendLine(app, head);
        for (int i = 0; i < c.waiting_lines; ++i) SendLine(app, "w");
        const int64_t left = head.size() + 1 + 2 * c.waiting_lines;
        ASSERT_EQ(app.tx_queue->bytes_left(), left);
        app.s.TerminalText.clear();
        tone.calls.clear();
        SendLine(app, QString(c.next_chars, u'n'));
        if (c.taken) {
            EXPECT_EQ(app.tx_queue->bytes_left(), left + c.next_chars + 1);
            EXPECT_FALSE(app.s.TerminalText.contains("[SYS]"));
            EXPECT_TRUE(tone.calls.empty());
        } else {
            // Neither echoed nor queued: the report is all the terminal shows.
            EXPECT_EQ(app.tx_queue->bytes_left(), left);
            EXPECT_EQ(app.s.TerminalText, "[SYS] ERROR: Send queue full: line not sent (" +
                                              QString::number(left) + " bytes still to go out)\n");
            EXPECT_EQ(tone.count(100), 1);
        }
        DisconnectPort(app);
        ASSERT_TRUE(OpenSerialPort(app, kCom, 115200));
        app.s.open_port = kCom;
    }
}

// Every way a line can end before it is out, each with a second line queued.
TEST_F(SendLineTest, LineCutShortIsReportedOnceWithTheLinesBehindIt) {
    struct Case {
        const char* name;
        std::function<void(SendLineTest&)> cut;
        const char* reason;
        bool error_beep;
    };
    const Case cases[] = {
        {"write error",
         [](SendLineTest& t) {
             t.port.fail_writes_errno = EIO;
             t.Tick();
         },
         "error 5: Input/output error", true},
        {"COM button", [](SendLineTest& t) { DisconnectPort(t.app); }, "the port was closed",
         false},
        {"device lost",
         [](SendLineTest& t) {
             t.port.hang_up();
             t.Tick();
         },
         "the port was closed", false},
        {"baud switch", [](SendLineTest& t) { SwitchBaud(t.app, 9600); },
         "the baud rate was switched", false},
        {"Reset button", [](SendLineTest& t) { ResetButtonPressed(t.app); }, "the board was reset",
         false},
        {"the upload's reset", [](SendLineTest& t) { ResetBoard(t.app, 100); },
         "the board was reset", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.max_write_chunk = 4;
        port.fail_writes_errno = 0;
        SendLine(app, "HELLO WORLD");
        SendLine(app, "AT");
        EXPECT_EQ(Written(), "HELLO WO");
        app.s.TerminalText.clear();
        tone.calls.clear();
        c.cut(*this);
        const QString report = "[SYS] ERROR: Send incomplete: 8 of 12 bytes written (" +
                               QString(c.reason) +
                               ")\n[SYS] ERROR: 1 queued line not sent (3 bytes)\n";
        EXPECT_TRUE(app.s.TerminalText.contains(report)) << app.s.TerminalText.toStdString();
        EXPECT_EQ(app.s.TerminalText.count("Send incomplete"), 1);
        EXPECT_EQ(tone.count(100), c.error_beep ? 1 : 0);
        // Nothing of either line follows, whatever the port does next.
        port.fail_writes_errno = 0;
        port.max_write_chunk = -1;
        Tick();
        EXPECT_EQ(Written(), "HELLO WO");
        EXPECT_EQ(app.s.tx_count, 8);

        port.written.clear();
        app.s.tx_count = 0;
        if (app.s.open_port == 0) {
            ASSERT_TRUE(OpenSerialPort(app, kCom, 115200));
            app.s.open_port = kCom;
        }
    }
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
    const uint8_t bytes[] = {1, 2};
    const WriteAllResult r = WriteAll(port, clock, bytes, 1000);
    EXPECT_EQ(r.status, WriteAllStatus::not_open);
    EXPECT_EQ(r.written, 0);
}

TEST(EchoButton, CaptionFollowsEchoValue) {
    AppState s;
    for (int64_t on : {1, 5, -4}) {
        s.echo = on;
        EXPECT_EQ(EchoButtonCaption(s), "ECHO ON") << on;
    }
    s.echo = false;
    EXPECT_EQ(EchoButtonCaption(s), "ECHO OFF");
}

TEST(EchoButton, EachPressTurnsEchoOverAndSaysSo) {
    TestApp t;
    ToggleEcho(t.app);
    EXPECT_FALSE(t.app.s.echo);
    EXPECT_EQ(t.app.s.TerminalText, "[SYS] Echo: 0\n");
    ToggleEcho(t.app);
    EXPECT_TRUE(t.app.s.echo);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Echo: 1\n"));
    EXPECT_EQ(t.view.count("state"), 2);  // the caption each time
}

TEST(SendTypedLine, GoesOutEntersTheHistoryAndEndsBrowsingEvenWhenNotAdded) {
    TestApp t;
    t.OpenPort();
    t.app.s.CommandHistory = {"AT"};
    t.app.s.history_index = 0;   // browsing the history
    SendTypedLine(t.app, "AT");  // a repeat: the history keeps one entry
    EXPECT_EQ(t.app.s.CommandHistory, QStringList{"AT"});
    EXPECT_EQ(t.app.s.history_index, -1);
    SendTypedLine(t.app, "ATI");
    EXPECT_EQ(t.app.s.CommandHistory, (QStringList{"ATI", "AT"}));
    EXPECT_EQ(std::string(t.port.written.begin(), t.port.written.end()), "AT\rATI\r");
}

// The txescapes extra: what goes out, what the echo, the traffic view and the
// log show, and what the history keeps, for lines with and without escapes.
TEST(SendTypedLine, EscapesGoOutAsTheirBytesAndShowAsReceivedBytesDo) {
    struct Case {
        const char* name;
        bool txescapes;
        QString typed;
        std::string wire;  // with the default CR
        QString shown;     // echo and log, before their LF
    };
    const Case cases[] = {
        {"off: sent as typed", false, "AT[0D]", "AT[0D]\r", "AT[0D]"},
        {"CR alone, then the line ending", true, "AT[0D]", "AT\r\r", "AT\r"},
        {"ESC and FF show as bytes in brackets", true, "[1b]x[FF]", "\x1Bx\xFF\r", "[1B]x[FF]"},
        {"a small byte without a leading zero", true, "[05]", "\x05\r", "[5]"},
        {"no escape: unchanged", true, "[0G] ok", "[0G] ok\r", "[0G] ok"},
        {"a typed letter of the code page shows as its byte", true, QString::fromUtf8("\xC3\xA9"),
         "\xE9\r", "[E9]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        t.OpenPort();
        t.app.s.txescapes = c.txescapes;
        t.app.s.logfile = t.dir.filePath("sent_log.tpx");
        ResumeLog(t.app);
        t.app.s.TerminalText.clear();
        SendTypedLine(t.app, c.typed);
        EXPECT_EQ(std::string(t.port.written.begin(), t.port.written.end()), c.wire);
        EXPECT_EQ(t.app.s.tx_count, int64_t(c.wire.size()));
        EXPECT_EQ(t.app.s.TerminalText, c.shown + QChar(10));
        EXPECT_EQ(t.app.s.TrafficText,
                  QString::fromLatin1(c.wire.data(), qsizetype(c.wire.size())));
        EXPECT_EQ(t.app.s.CommandHistory, QStringList{c.typed});
        CloseLogFile(t.app);
        QFile log(t.app.s.logfile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(log.readAll()), c.shown + QChar(10));
    }
}

}  // namespace
}  // namespace velko
