// SPDX-License-Identifier: GPL-3.0-or-later
// Command sequences as the program runs them: the file read and read again,
// the lines through the send path, the waits on what the board answers, and
// every way a run ends, on the fake port and the fake clock.
#include "terminal/macros.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "log/log_file.h"
#include "serial/connection.h"
#include "session/timer_work.h"
#include "support/test_app.h"
#include "terminal/send_queue.h"

namespace velko {
namespace {

// A failed ASSERT returns from this function only; the test that called it goes on.
void WriteMacroFile(const QByteArray& text) {
    QFile f(kMacroFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

// A board that answers "OK" 20 ms after each line ending in CR.
struct MacroApp : TestApp {
    // The file has to be written before LoadMacros, so that a test can run its sequences as soon
    // as the constructor returns.
    explicit MacroApp(const QByteArray& file) {
        WriteMacroFile(file);
        LoadMacros(app);
        OpenPort(3);
        // The answer is scheduled on the fake clock, so it arrives only when a test advances the
        // time by 20 ms and polls.
        port.on_write = [this](FakeSerialPort& p, std::span<const uint8_t> bytes) {
            if (answer && !bytes.empty() && bytes.back() == '\r')
                p.feed_at(clock.now_ms() + 20,
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("OK\r\n"), 4));
        };
    }
    std::string Written() const { return std::string(port.written.begin(), port.written.end()); }
    // The clock moves before the timer work runs, so the poll sees the new time. With 0 it is one
    // more poll at the same moment.
    void Tick(int64_t ms = 0) {
        clock.advance(ms);
        DispatchTimer(app, Timer::poll);
    }
    // The view holds the text of the last update, so the line is refreshed before it is read.
    QString Status() {
        UpdateStatusLine(app);
        return view.status;
    }
    bool answer = true;
};

TEST(Macros, ASequenceSendsWaitsForTheAnswerPausesAndSendsOn) {
    MacroApp t("init = send AT | wait 2000 OK | pause 300 | send [1B]x\r\n");
    t.app.s.logfile = t.dir.filePath("run_log.tpx");
    ResumeLog(t.app);
    // Emptied so that the comparison of the whole text below covers the run's output alone.
    t.app.s.TerminalText.clear();
    ASSERT_EQ(MacroNames(t.app), QStringList{"init"});
    ASSERT_TRUE(RunMacro(t.app, 0));
    // The first line goes out inside RunMacro, before any tick, with a CR added: "AT" makes 3
    // bytes.
    EXPECT_EQ(t.Written(), "AT\r");
    // With the send done the run already stands on the wait, hence 2/4.
    EXPECT_TRUE(t.Status().endsWith("TX:3  Macro init: 2/4  LOG:ON  " + t.app.s.logfile))
        << t.view.status.toStdString();

    t.Tick(10);
    EXPECT_EQ(t.Written(), "AT\r") << "nothing goes on before the answer";
    t.Tick(10);  // "OK" arrives: the pause begins
    EXPECT_TRUE(t.Status().contains("Macro init: 3/4"));
    // One millisecond short of the 300 ms pause, which began with the tick that received the
    // answer.
    t.Tick(299);
    EXPECT_EQ(t.Written(), "AT\r");
    t.Tick(1);
    // "[1B]" in the step leaves as the single byte 0x1B, so the second line is 3 bytes too and the
    // counter below reaches 6.
    EXPECT_EQ(t.Written(), "AT\r\x1Bx\r");
    // Echo, counter and log as for typed lines; the escape shows as the byte it sent.
    EXPECT_EQ(t.app.s.TerminalText, "AT\nOK\r\n[1B]x\n[SYS] Macro init done\n");
    EXPECT_EQ(t.app.s.tx_count, 6);
    EXPECT_FALSE(MacroRunning(t.app));
    EXPECT_FALSE(t.Status().contains("Macro"));
    EXPECT_TRUE(t.app.s.CommandHistory.isEmpty()) << "the history is for typed lines";
    CloseLogFile(t.app);
    QFile log(t.app.s.logfile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log takes the sent and received text but not the [SYS] line that the terminal shows.
    EXPECT_EQ(log.readAll(), "AT\nOK\r\n[1B]x\n");
}

TEST(Macros, AWaitThatRunsOutStopsTheRunAndSaysWhatItWaitedFor) {
    MacroApp t("init = send AT | wait 2000 OK[0D][0A]READY | send never");
    ASSERT_TRUE(RunMacro(t.app, 0));
    // The board's "OK\r\n" came after 20 ms and matches only the start of the awaited text;
    // "READY" never follows, so the wait lasts its full 2000 ms.
    t.Tick(1999);
    EXPECT_TRUE(MacroRunning(t.app));
    EXPECT_EQ(t.tone.count(100), 0);
    t.Tick(1);
    EXPECT_FALSE(MacroRunning(t.app));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] ERROR: Macro init stopped at step 2/3: no \"OK[0D][0A]READY\" within 2000 ms\n"))
        << t.app.s.TerminalText.toStdString();
    EXPECT_EQ(t.tone.count(100), 1);
    // Further ticks must not reach the send after the failed wait.
    t.Tick(5000);
    EXPECT_EQ(t.Written(), "AT\r");
    EXPECT_FALSE(t.Status().contains("Macro"));
}

TEST(Macros, EscapeOrAClosedPortEndsTheRunWhereItStands) {
    struct Case {
        const char* name;
        std::function<void(MacroApp&)> end;
        const char* told;
    };
    const Case cases[] = {
        {"Escape", [](MacroApp& t) { EXPECT_TRUE(StopSending(t.app)); },
         "[SYS] Macro init stopped at step 3/4\n"},
        {"COM button", [](MacroApp& t) { DisconnectPort(t.app); },
         "[SYS] Macro init stopped at step 3/4: the port was closed\n"},
        {"device lost",
         [](MacroApp& t) {
             // Nothing notices the hang-up until the port is polled, so a tick without any time
             // passing follows it.
             t.port.hang_up();
             t.Tick();
         },
         "[SYS] Macro init stopped at step 3/4: the port was closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroApp t("init = send AT | wait 500 OK | pause 1000 | send ATI");
        ASSERT_TRUE(RunMacro(t.app, 0));
        // The answer is due after 20 ms, so each case ends the run in the middle of the pause,
        // with "send ATI" still to come.
        t.Tick(20);
        ASSERT_TRUE(t.Status().contains("Macro init: 3/4"));
        c.end(t);
        EXPECT_FALSE(MacroRunning(t.app));
        EXPECT_TRUE(t.app.s.TerminalText.contains(c.told)) << t.app.s.TerminalText.toStdString();
        // Ending a run this way is not reported as an error, so no tone sounds, unlike after a
        // wait that timed out.
        EXPECT_EQ(t.tone.count(100), 0);
        // The port is opened again so that a run still alive could send: 2000 ms is well past the
        // 1000 ms pause, and still only the first line may have been written.
        if (t.app.s.open_port == 0) t.OpenPort(3);
        t.Tick(2000);
        EXPECT_EQ(t.Written(), "AT\r");
        EXPECT_FALSE(StopSending(t.app)) << "a second Escape finds nothing to stop";
    }
}

TEST(Macros, ALineThatDoesNotGetOutStopsTheRun) {
    MacroApp t("init = send AT | wait 5000 OK");
    t.port.max_write_chunk = 0;  // the driver takes nothing
    // True although no byte gets out: the line is only queued here, and the failure shows later.
    ASSERT_TRUE(RunMacro(t.app, 0));
    // The time allowed for the 3 bytes of "AT\r" at the current baud rate. The wait's own 5000 ms
    // do not start while the line is not out.
    t.Tick(WireTimeoutMs(3, t.app.s.termbaud));
    EXPECT_FALSE(MacroRunning(t.app));
    // The step named is the wait, 2/2, because the run moves on to it as soon as the line is
    // handed over, though the line came from step 1.
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] ERROR: Send incomplete: 0 of 3 bytes written (the port stopped taking data)\n"
        "[SYS] Macro init stopped at step 2/2: a line did not go out\n"))
        << t.app.s.TerminalText.toStdString();
}

TEST(Macros, ARunThatCannotStartSaysWhyAndNumbersWithoutASequenceDoNothing) {
    MacroApp t("a = send A | wait 1000 B\r\nb = send B");
    // Two sequences have the numbers 0 and 1, so 2 is the first number without one: false, and no
    // message.
    EXPECT_FALSE(RunMacro(t.app, 2));
    EXPECT_TRUE(t.app.s.TerminalText.isEmpty());

    ASSERT_TRUE(RunMacro(t.app, 0));
    // True means that the number has a sequence, not that it started: this one is refused with a
    // message and the first keeps running.
    ASSERT_TRUE(RunMacro(t.app, 1));
    EXPECT_TRUE(
        t.app.s.TerminalText.endsWith("[SYS] ERROR: Macro a is running; Escape stops it\n"));
    EXPECT_TRUE(MacroRunning(t.app));
    EXPECT_TRUE(StopSending(t.app));

    DisconnectPort(t.app);
    // Drops the tones so far, so the count below covers only the refusal for the closed port.
    t.tone.calls.clear();
    ASSERT_TRUE(RunMacro(t.app, 1));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] ERROR: Port not open!\n"));
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_FALSE(MacroRunning(t.app));
    // Only the first run wrote anything; neither refused start sent its "B".
    EXPECT_EQ(t.Written(), "A\r");
}

TEST(Macros, TheFileIsReadAgainWhenItChangesAndItsProblemsAreToldOncePerVersion) {
    TestApp t;
    // The bad line stands between two good ones: it is reported by number, and the sequence after
    // it still loads.
    WriteMacroFile("a = send A\r\nbad line\r\nb = send B\r\n");
    LoadMacros(t.app);
    EXPECT_EQ(MacroNames(t.app), (QStringList{"a", "b"}));
    const QString told =
        "[SYS] ERROR: velko_macros.tpx line 2: no \"=\"; a sequence is NAME = STEP | STEP | ...\n";
    EXPECT_EQ(t.app.s.TerminalText, told);
    EXPECT_EQ(t.tone.count(100), 1);

    // The status timer is what looks for a changed file, so it is run by hand here.
    for (int i = 0; i < 3; ++i) DispatchTimer(t.app, Timer::status);
    EXPECT_EQ(t.app.s.TerminalText.count("ERROR"), 1) << "an unchanged file is not read again";

    // Written anew (as an editor saves: another file renamed over it).
    QFile::remove(QStringLiteral("next.tpx"));
    {
        // The block closes the file, which puts its contents on disk before it is renamed.
        QFile next(QStringLiteral("next.tpx"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write("c = send C\r\n");
    }
    // QFile::rename does not replace an existing file, so the old one has to go first. No timer
    // runs in between, so the program sees just the new version.
    ASSERT_TRUE(QFile::remove(kMacroFileName));
    ASSERT_TRUE(QFile::rename(QStringLiteral("next.tpx"), kMacroFileName));
    DispatchTimer(t.app, Timer::status);
    EXPECT_EQ(MacroNames(t.app), QStringList{"c"});
    EXPECT_EQ(t.app.s.TerminalText.count("ERROR"), 1);

    ASSERT_TRUE(QFile::remove(kMacroFileName));
    DispatchTimer(t.app, Timer::status);
    EXPECT_TRUE(MacroNames(t.app).isEmpty()) << "a file taken away takes its sequences";
    EXPECT_EQ(t.app.s.TerminalText.count("ERROR"), 1);
}

TEST(Macros, AFileThatIsThereButCannotBeReadIsToldOnce) {
    TestApp t;
    // A directory of that name exists but cannot be opened as a file, which sets this case apart
    // from a missing file.
    ASSERT_TRUE(QDir().mkdir(kMacroFileName));
    LoadMacros(t.app);
    EXPECT_TRUE(MacroNames(t.app).isEmpty());
    EXPECT_TRUE(t.app.s.TerminalText.startsWith("[SYS] ERROR: velko_macros.tpx: "))
        << t.app.s.TerminalText.toStdString();
    // Another look at the same unreadable entry must not repeat the message.
    DispatchTimer(t.app, Timer::status);
    EXPECT_EQ(t.app.s.TerminalText.count("ERROR"), 1);
}

}  // namespace
}  // namespace velko
