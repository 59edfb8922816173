// SPDX-License-Identifier: GPL-3.0-or-later
// A file sent to the port: its pace, its lines, its progress and every way it
// ends, on the fake port and the fake clock.
#include "terminal/file_send.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <functional>
#include <string>

#include "serial/board_reset.h"
#include "serial/connection.h"
#include "session/timer_work.h"
#include "support/test_app.h"
#include "terminal/macros.h"
#include "terminal/receive.h"
#include "terminal/send_pacing.h"
#include "terminal/send_queue.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

// Letters in turn, so a byte out of place or twice shows.
QByteArray Letters(qsizetype n) {
    QByteArray b(n, 'a');
    for (qsizetype i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

// Starts each test with a port already open and remembers the last file written, so a test can
// pass path straight to StartFileSend.
struct FileSendApp : TestApp {
    QString path;
    FileSendApp() { OpenPort(3); }
    // Creates or replaces the file in the test folder. A failed ASSERT here leaves only this
    // helper, not the calling test, though the test is still marked as failed.
    void Write(const QByteArray& bytes, const QString& name = QStringLiteral("f.bin")) {
        path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Copies what the port has taken so far, so a result kept in a variable does not grow with
    // later writes.
    QByteArray Written() const {
        return QByteArray(reinterpret_cast<const char*>(port.written.data()),
                          qsizetype(port.written.size()));
    }
    // The clock moves first, so the poll sees the new time. Tick(0) polls without letting time
    // pass, which makes the app notice a changed port while no further bytes fall due.
    void Tick(int64_t ms = 50) {
        clock.advance(ms);
        DispatchTimer(app, Timer::poll);
    }
};

TEST(SendPacing, APaceAndTheLinesOfAFile) {
    EXPECT_EQ(FilePace(0, 115200), 11520) << "the line's own rate, ten bits a byte";
    EXPECT_EQ(FilePace(0, 300), 30);
    EXPECT_EQ(FilePace(500, 115200), 500);
    // The expected totals count 50 ms ahead of the elapsed time: 1000 bytes/s gives 50 at time 0
    // and 1050 after a second, and 10 bytes/s gives 3 after 250 ms, from 10 * 300 / 1000.
    EXPECT_EQ(PacedBytes(1000, 0), 50) << "a tick's worth at once";
    EXPECT_EQ(PacedBytes(1000, 1000), 1050);
    EXPECT_EQ(PacedBytes(10, 0), 1) << "at least a byte";
    EXPECT_EQ(PacedBytes(10, 250), 3);

    struct Case {
        const char* bytes;
        bool more;
        qsizetype length;
    };
    // A length of 0 means no complete line yet. A CR at the end of the buffer is undecided while
    // more bytes may follow, since an LF could belong to it; with nothing more to come it ends the
    // line, giving 3. Text without a line end gives 0 even at the end of the file.
    const Case cases[] = {
        {"ab\ncd", true, 3}, {"ab\r\ncd", true, 4}, {"ab\rcd", true, 3}, {"ab\r", true, 0},
        {"ab\r", false, 3},  {"ab\r\n", true, 4},   {"abcd", true, 0},   {"abcd", false, 0},
        {"\n", true, 1},     {"\n\r\n", true, 1},   {"", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstLineLength(QByteArrayView(c.bytes), c.more), c.length)
            << c.bytes << (c.more ? " with more" : "");
}

TEST(FileSend, GoesOutAtItsPaceAsItIsAndTellsItsProgress) {
    FileSendApp t;
    const QByteArray content = Letters(3000);
    t.Write(content);
    t.app.s.sendpace = 1000;
    t.app.s.txescapes = true;  // a file's bytes are never escapes
    StartFileSend(t.app, t.path);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Sending f.bin: 3000 bytes at 1000 bytes/s\n"));
    EXPECT_EQ(t.Written().size(), 50);
    // The start has already written 50 bytes, so the total stays 50 ahead of the elapsed
    // milliseconds. The last round, at 2900 ms, leaves 2950 bytes out, and the single tick after
    // the loop brings the final 50.
    for (int64_t elapsed = 50; elapsed < 2950; elapsed += 50) {
        t.Tick();
        ASSERT_EQ(t.Written().size(), 50 + elapsed) << elapsed;
        ASSERT_TRUE(FileSendRunning(t.app));
    }
    // A report from the middle of the send is taken because the estimate of the remaining time
    // must still be above zero there.
    const UploadProgress& half = t.view.sent[t.view.sent.size() / 2];
    EXPECT_EQ(half.total, 3000);
    EXPECT_NEAR(double(half.bytes_per_s), 1000.0, 60.0);
    EXPECT_GT(half.ms_left, 0);
    t.Tick();
    EXPECT_EQ(t.Written(), content);
    EXPECT_EQ(t.app.s.tx_count, 3000);
    EXPECT_FALSE(FileSendRunning(t.app));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Sent f.bin: 3000 bytes in 3.0 s\n"));
    EXPECT_EQ(t.view.sent.back().percent, 100);
    EXPECT_EQ(t.view.calls.back(), "send progress over");
    EXPECT_EQ(t.tone.count(100), 0);
    EXPECT_FALSE(t.app.s.TerminalText.contains("abc")) << "a file's bytes are not echoed";
}

TEST(FileSend, WithoutAPaceTheLineRateSetsIt) {
    FileSendApp t;
    t.Write(Letters(5000));
    t.app.s.termbaud = 9600;
    StartFileSend(t.app, t.path);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("at 960 bytes/s\n"));
    t.Tick(1000);
    // 9600 baud at ten bits a byte is 960 bytes/s. The first 50 ms are worth 48 bytes, sent at the
    // start, and the next second adds 960.
    EXPECT_EQ(t.Written().size(), 48 + 960);
}

TEST(FileSend, LineByLineEachLinePausesTheSendOnceItIsOut) {
    FileSendApp t;
    // The text mixes LF, CR LF and a lone CR, so each must end a line with its terminator kept.
    // The last piece has no line end, and the send is over as soon as it is out.
    t.Write("one\ntwo\r\nthree\rfour");
    t.app.s.sendlinedelay = 100;
    StartFileSend(t.app, t.path);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(" bytes/s, 100 ms after each line\n"));
    EXPECT_EQ(t.Written(), "one\n");
    // Ticks of 99 and 1 ms pin the pause to exactly 100 ms: nothing may go out one millisecond
    // early.
    t.Tick(99);
    EXPECT_EQ(t.Written(), "one\n");
    t.Tick(1);
    EXPECT_EQ(t.Written(), "one\ntwo\r\n");
    t.Tick(100);
    EXPECT_EQ(t.Written(), "one\ntwo\r\nthree\r");
    t.Tick(100);
    EXPECT_EQ(t.Written(), "one\ntwo\r\nthree\rfour");
    EXPECT_FALSE(FileSendRunning(t.app));

    // A line the driver takes slowly: the pause follows its last byte.
    FileSendApp slow;
    slow.Write("abcdefgh\nx");
    slow.app.s.sendlinedelay = 100;
    // At 4 bytes a write the nine bytes of the first line need three writes: one at the start and
    // one in each 10 ms tick. The pause therefore runs from 20 ms, not from 0.
    slow.port.max_write_chunk = 4;
    StartFileSend(slow.app, slow.path);
    EXPECT_EQ(slow.Written(), "abcd");
    slow.Tick(10);
    slow.Tick(10);  // the line's last byte goes out: the pause starts here
    EXPECT_EQ(slow.Written(), "abcdefgh\n");
    slow.Tick(99);
    EXPECT_EQ(slow.Written(), "abcdefgh\n");
    slow.Tick(1);
    EXPECT_EQ(slow.Written(), "abcdefgh\nx");
}

TEST(FileSend, EscapeStopsItAndTakesItsPieceOutOfTheQueue) {
    FileSendApp t;
    t.Write(Letters(4000));
    t.app.s.sendpace = 2000;
    // At 2000 bytes/s, 200 bytes are due after the first tick, far more than the driver accepts in
    // chunks of 30, so part of the file is left in the queue for the stop to remove.
    t.port.max_write_chunk = 30;
    StartFileSend(t.app, t.path);
    t.Tick();
    ASSERT_FALSE(t.app.tx_queue->empty()) << "a piece is on its way";
    SendLine(t.app, QStringLiteral("typed"));  // the driver takes more of the piece meanwhile
    // Must be read after SendLine, which also lets the driver take more of the file. Read earlier,
    // the count would not match the one in the stop message.
    const qsizetype before = t.Written().size();
    ASSERT_LT(before, 200);
    EXPECT_TRUE(StopSending(t.app));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] Send stopped: f.bin: " + QString::number(before) + " of 4000 bytes written\n"))
        << t.app.s.TerminalText.toStdString();
    EXPECT_FALSE(FileSendRunning(t.app));
    EXPECT_EQ(t.view.calls.back(), "send progress over");
    // With the chunk limit lifted and five seconds gone by, any file bytes still queued would show
    // up in the output.
    t.port.max_write_chunk = -1;
    t.Tick(5000);
    EXPECT_EQ(t.Written(), Letters(4000).first(before) + "typed\r")
        << "the line typed meanwhile still goes out, the file no more";
    // With nothing left to stop, StopSending answers false.
    EXPECT_FALSE(StopSending(t.app));
    EXPECT_EQ(t.tone.count(100), 0);
}

// Every way the port can cut a file short, with a piece on its way and between pieces.
TEST(FileSend, CutShortIsSendIncompleteWithTheFilesBytes) {
    // Each cut runs on a send in progress. The reason is the text expected in brackets in the
    // message, and error_beep says whether the 100 Hz tone must sound.
    struct Case {
        const char* name;
        std::function<void(FileSendApp&)> cut;
        const char* reason;
        bool error_beep;
    };
    const Case cases[] = {
        {"COM button", [](FileSendApp& t) { DisconnectPort(t.app); }, "the port was closed", false},
        {"device lost",
         [](FileSendApp& t) {
             t.port.hang_up();
             t.Tick(0);
         },
         "the port was closed", false},
        {"baud switch", [](FileSendApp& t) { SwitchBaud(t.app, 9600); },
         "the baud rate was switched", false},
        {"Reset button", [](FileSendApp& t) { ResetButtonPressed(t.app); }, "the board was reset",
         false},
        {"write error",
         [](FileSendApp& t) {
             t.port.fail_writes_errno = EIO;
             t.Tick(0);
         },
         "error 5: Input/output error", true},
    };
    for (const bool piece_on_its_way : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (piece_on_its_way ? ", a piece queued" : ""));
            // A write error shows only when something is written. With an empty queue and no time
            // passing in Tick(0), no byte is due and the armed error would not be met.
            if (!piece_on_its_way && std::string(c.name) == "write error") continue;
            FileSendApp t;
            t.Write(Letters(2000));
            t.app.s.sendpace = 1000;
            // 50 bytes are due at the start but the driver takes 20, so the rest waits in the
            // queue. Without the limit each piece leaves at once and the queue is empty between
            // ticks.
            if (piece_on_its_way) t.port.max_write_chunk = 20;
            StartFileSend(t.app, t.path);
            t.Tick();
            ASSERT_EQ(t.app.tx_queue->empty(), !piece_on_its_way);
            const qsizetype taken = t.Written().size();
            // Drops earlier tones so the count below belongs to the cut alone.
            t.tone.calls.clear();
            c.cut(t);
            EXPECT_TRUE(t.app.s.TerminalText.contains(
                "[SYS] ERROR: Send incomplete: f.bin: " + QString::number(taken) +
                " of 2000 bytes written (" + c.reason + ")\n"))
                << t.app.s.TerminalText.toStdString();
            EXPECT_EQ(t.app.s.TerminalText.count("Send incomplete"), 1);
            EXPECT_EQ(t.tone.count(100), c.error_beep ? 1 : 0);
            EXPECT_FALSE(FileSendRunning(t.app));
            t.port.fail_writes_errno = 0;
            t.port.max_write_chunk = -1;
            // Some cuts close the port. It is opened again so that leftover file bytes would have
            // somewhere to go; three seconds at 1000 bytes/s would be enough for the whole file.
            if (t.app.s.open_port == 0) t.OpenPort(3);
            t.Tick(3000);
            EXPECT_EQ(t.Written().size(), taken) << "nothing of the file follows";
        }
    }
}

TEST(FileSend, WhatCannotBeSentIsToldBeforeAnythingGoesOut) {
    FileSendApp t;
    t.Write("xyz");  // more than the first tick's byte at a pace of one a second
    StartFileSend(t.app, t.dir.filePath("missing.bin"));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(": No such file or directory\n"))
        << t.app.s.TerminalText.toStdString();
    EXPECT_TRUE(
        t.app.s.TerminalText.contains("[SYS] ERROR: Cannot send " + t.dir.filePath("missing.bin")));
    StartFileSend(t.app, t.dir.path());
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(": not a regular file\n"));
    EXPECT_EQ(t.tone.count(100), 2);
    EXPECT_FALSE(FileSendRunning(t.app));

    // While another send runs, the requester is not even shown.
    {
        QFile f(kMacroFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("m = send A | wait 1000 B\r\n");
    }
    LoadMacros(t.app);
    // The macro waits a second for a reply that does not come, so it is still running when the
    // file send is asked for.
    ASSERT_TRUE(RunMacro(t.app, 0));
    SendFileAsked(t.app);
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] ERROR: A macro is running; Escape stops it\n"));
    EXPECT_TRUE(StopSending(t.app));
    // One byte a second keeps the three-byte file unfinished while the refusals below are checked,
    // as the clock does not move.
    t.app.s.sendpace = 1;
    t.ask.file_answers << t.path;
    SendFileAsked(t.app);
    EXPECT_EQ(t.ask.asked_files, QStringList{"open|Send file||All files|*.*|Text (*.txt)|*.txt"});
    ASSERT_TRUE(FileSendRunning(t.app));
    SendFileAsked(t.app);
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] ERROR: A file is being sent; Escape stops it\n"));
    // The result tells whether there is such a sequence, not whether it started: index 5 is past
    // the single one loaded and gives false, while index 0 gives true even though the running file
    // send refuses it.
    EXPECT_FALSE(RunMacro(t.app, 5));
    EXPECT_TRUE(RunMacro(t.app, 0));
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] ERROR: A file is being sent; Escape stops it\n"));
    EXPECT_TRUE(StopSending(t.app));
    DisconnectPort(t.app);
    SendFileAsked(t.app);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] ERROR: Port not open!\n"));
    // Still the one request from the accepted send: the refusals before and after it never reached
    // the file dialog.
    EXPECT_EQ(t.ask.asked_files.size(), 1);
}

TEST(FileSend, AnEmptyFileIsSentAtOnce) {
    FileSendApp t;
    t.Write("");
    StartFileSend(t.app, t.path);
    // The message is there without a tick, so an empty file finishes inside StartFileSend.
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Sent f.bin: 0 bytes in 0.0 s\n"));
    EXPECT_FALSE(FileSendRunning(t.app));
}

TEST(FileSend, AMegabyteIsNeverHeldWholeAndArrivesWhole) {
    FileSendApp t;
    const QByteArray content = Letters(1 << 20);
    t.Write(content);
    t.app.s.sendpace = 4000000;  // the fastest pace: the largest pieces
    t.port.max_write_chunk = 4096;
    StartFileSend(t.app, t.path);
    int64_t most_held = 0;
    // One chunk of 4096 a tick needs about 256 rounds for the megabyte. The limit of 2000 only
    // keeps a send that never ends from hanging the test.
    for (int i = 0; i < 2000 && FileSendRunning(t.app); ++i) {
        // Counts both places where file bytes wait: those read ahead and those already queued.
        // file_send may be used here because the loop condition has just found a send running.
        most_held = std::max<int64_t>(most_held,
                                      t.app.file_send->ahead.size() + t.app.tx_queue->bytes_left());
        t.Tick(5);
    }
    EXPECT_FALSE(FileSendRunning(t.app));
    // Compared inside EXPECT_TRUE so that a mismatch prints the byte count instead of two
    // megabyte-long strings.
    EXPECT_TRUE(t.Written() == content) << t.Written().size() << " bytes written";
    // 131073 bytes at most, about an eighth of the file.
    EXPECT_LE(most_held, 2 * 65536 + 1);
}

}  // namespace
}  // namespace velko
