// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/title.h"
#include "log/log_file.h"
#include "log/log_test_support.h"
#include "serial/serial_ops.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/test_app.h"
#include "terminal/display_form.h"
#include "terminal/transmit.h"

namespace velko {
namespace {

class LogFileTest : public LogFolderTest {
protected:
    // The mode dialog answers 'mode', the file requester 'path'.
    void Start(const QString& mode, const QString& path) {
        ask.line_answers = {mode};
        ask.file_answers = {path};
        StartLog(app);
    }
    void OpenPort() {
        app.s.port_paths[2] = "/dev/fake";
        ASSERT_TRUE(OpenSerialPort(app, 2, 115200));
        app.s.open_port = 2;
    }
    void Receive(const std::string& bytes) {
        const auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        WriteLog(app, ReceiveText(span), LogDirection::received);
    }
};

struct Event {
    bool sent;  // a line typed and sent, else bytes received
    std::string data;
};

struct ExampleCase {
    const char* name;
    QString mode;
    QString newline_tx;
    std::vector<Event> events;
    QByteArray file;
};

TEST_F(LogFileTest, FileHoldsDisplayTextAndSentLinesByMode) {
    const ExampleCase cases[] = {
        {"received bytes in display form",
         "0",
         "\r",
         {{false, std::string("Hi\r\n\0", 5)}},
         QByteArray("Hi\r\n[0]")},
        {"control and high bytes", "0", "\r", {{false, "\x1b\x05\x7f\xff"}}, "[1B][5][7F][FF]"},
        {"sent line plus one LF whatever went out", "0", "\r\n", {{true, "ATZ"}}, "ATZ\n"},
        {"all: both directions in order",
         "0",
         "\r",
         {{true, "AT"}, {false, "OK\r\n"}, {true, "ATI"}},
         "AT\nOK\r\nATI\n"},
        {"RX only drops sent lines", "1", "\r", {{true, "AT"}, {false, "OK\r\n"}}, "OK\r\n"},
        {"TX only drops received data", "2", "\r", {{true, "AT"}, {false, "OK\r\n"}}, "AT\n"},
        {"no separators between chunks", "0", "\r", {{false, "O"}, {false, "K"}}, "OK"},
    };
    OpenPort();
    int n = 0;
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString("log%1.tpx").arg(n++));
        app.s.newline_tx = c.newline_tx;
        Start(c.mode, path);
        ASSERT_TRUE(app.s.log_active);
        for (const Event& e : c.events) {
            if (e.sent)
                SendLine(app, QString::fromStdString(e.data));
            else
                Receive(e.data);
        }
        StopLog(app);
        EXPECT_EQ(ReadAll(path), c.file);
    }
}

TEST_F(LogFileTest, ModeAnswersAndTheDialogItself) {
    struct Case {
        QString answer;
        LogMode mode;
    };
    const LogMode all = LogMode::all, rx = LogMode::rx_only, tx = LogMode::tx_only;
    const Case cases[] = {{"1", rx},    {"2", tx},  {"0", all}, {"7", all}, {"-1", all},
                          {"abc", all}, {"2x", tx}, {" 1", rx}, {"$2", tx}};
    for (const Case& c : cases) {
        app.s.log_mode = LogMode::rx_only;
        Start(c.answer, QString());  // the requester is cancelled
        EXPECT_EQ(app.s.log_mode, c.mode) << c.answer.toStdString();
        EXPECT_FALSE(app.s.log_active);
    }
    EXPECT_EQ(ask.asked_lines.front(), "Log Mode|0 = All   1 = RX only   2 = TX only|1");
    EXPECT_EQ(ask.asked_files.front(),
              "save|Select log file|20261222140307_log.tpx|"
              "Log (*.tpx)|*.tpx|Text (*.txt)|*.txt|All|*.*");
}

TEST_F(LogFileTest, CancelledDialogChangesNothingAndAsksNoFile) {
    app.s.log_mode = LogMode::tx_only;
    ask.line_answers = {""};
    StartLog(app);
    EXPECT_EQ(app.s.log_mode, LogMode::tx_only);
    EXPECT_TRUE(ask.asked_files.isEmpty());
    EXPECT_TRUE(app.s.TerminalText.isEmpty());
}

TEST_F(LogFileTest, CancelledRequesterKeepsTheModeForTheNextDialog) {
    Start("2", QString());
    EXPECT_FALSE(app.s.log_active);
    EXPECT_FALSE(app.s.log_handle);
    EXPECT_FALSE(QFile::exists(Path("velko.tpx")));
    Start("0", QString());
    EXPECT_TRUE(ask.asked_lines.back().endsWith("|2"));
}

TEST_F(LogFileTest, StartAndStopReportAndStoreTheLogInTheSettings) {
    const QString path = Path("run.tpx");
    Start("1", path);
    EXPECT_TRUE(app.s.log_active);
    EXPECT_EQ(app.s.logfile, path);
    EXPECT_EQ(LogButtonCaption(app.s), "Log is ON");
    EXPECT_EQ(app.s.TerminalText, "[SYS] Log started: " + path + "  mode=1\n");
    EXPECT_TRUE(ReadAll("velko.tpx").contains("logfile  = " + path.toUtf8() + "  ; active"));
    EXPECT_TRUE(QFile::exists(path));  // created at once, before anything is logged

    app.s.TerminalText.clear();
    StopLog(app);
    EXPECT_FALSE(app.s.log_active);
    EXPECT_FALSE(app.s.log_handle);
    EXPECT_EQ(app.s.logfile, path);  // kept; only the settings forget it
    EXPECT_EQ(LogButtonCaption(app.s), "Log is OFF");
    EXPECT_EQ(app.s.TerminalText, "[SYS] Log stopped.\n");
    EXPECT_TRUE(ReadAll("velko.tpx").contains("logfile  =   ; no active log file"));
    EXPECT_EQ(ReadAll(path), "");  // starting and stopping write nothing
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(LogFileTest, SettingsNotWrittenAfterALogChangeAreReportedOnce) {
    struct Case {
        const char* name;
        bool logging;                                  // a log runs before the settings fail
        std::function<void(const QString& path)> act;  // runs with the settings unwritable
        QString said;                                  // before the settings error
        int beeps;
    };
    const QString not_written = "[SYS] ERROR: velko.tpx not written!\n";
    const Case cases[] = {
        {"start", false, [this](const QString& path) { Start("0", path); },
         "[SYS] Log started: %1  mode=0\n", 1},
        {"stop", true, [this](const QString&) { StopLog(app); }, "[SYS] Log stopped.\n", 1},
        {"file gone", true,
         [this](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             Receive("x");
             clock.advance(1000);
             FlushLogIfDue(app);
         },
         "[SYS] ERROR: Log stopped: %1 was deleted, renamed or replaced\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + ".tpx");
        if (c.logging) Start("0", path);
        // A folder in its place: the save's rename cannot replace it.
        QFile::remove(QString::fromLatin1(kSettingsFile));
        ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(kSettingsFile)));
        app.s.TerminalText.clear();
        tone.calls.clear();
        c.act(path);
        EXPECT_EQ(app.s.TerminalText, QString(c.said).replace("%1", path) + not_written);
        EXPECT_EQ(tone.count(100), c.beeps);
        ASSERT_TRUE(QDir().rmdir(QString::fromLatin1(kSettingsFile)));
        CloseLogFile(app);
        app.s.log_active = false;
    }
    // Once the file can be written again, a log change says nothing more.
    app.s.TerminalText.clear();
    tone.calls.clear();
    Start("0", Path("again.tpx"));
    StopLog(app);
    EXPECT_FALSE(app.s.TerminalText.contains("ERROR"));
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(LogFileTest, ExistingFileIsAppendedTo) {
    const QString path = Path("old.tpx");
    WriteBytes(path, "earlier\r\n");
    Start("0", path);
    Receive("later");
    StopLog(app);
    EXPECT_EQ(ReadAll(path), "earlier\r\nlater");
}

TEST_F(LogFileTest, RestartResumesTheSameFileWithModeAll) {
    const QString path = Path("resumed.tpx");
    OpenPort();
    Start("1", path);
    Receive("one ");
    SendLine(app, "dropped");
    // Shutdown order: settings first (they still name the log), then the file.
    ASSERT_TRUE(SaveSettings(app).ok);
    CloseLogFile(app);

    RecordedApp next;
    next.p = app.p;
    LoadSettings(next);
    ASSERT_EQ(next.s.logfile, path);
    ResumeLog(next);
    EXPECT_TRUE(next.s.log_active);
    EXPECT_EQ(next.s.log_mode, LogMode::all);
    EXPECT_EQ(next.s.TerminalText, "[SYS] Log resumed: " + path + "\n");
    WriteLog(next, "two\n", LogDirection::sent);
    WriteLog(next, "three", LogDirection::received);
    CloseLogFile(next);
    EXPECT_EQ(ReadAll(path), "one two\nthree");
}

TEST_F(LogFileTest, StoppedLogIsNotResumed) {
    Start("0", Path("a.tpx"));
    StopLog(app);
    RecordedApp next;
    next.p = app.p;
    LoadSettings(next);
    ResumeLog(next);
    EXPECT_FALSE(next.s.log_active);
    EXPECT_TRUE(next.s.TerminalText.isEmpty());
}

TEST_F(LogFileTest, FileThatCannotBeCreatedLeavesLogOff) {
    app.s.logfile = Path("before.tpx");
    const QString path = Path("no/such/folder/x.tpx");
    Start("0", path);
    EXPECT_FALSE(app.s.log_active);
    EXPECT_FALSE(app.s.log_handle);
    EXPECT_EQ(app.s.logfile, Path("before.tpx"));
    EXPECT_EQ(LogButtonCaption(app.s), "Log is OFF");
    EXPECT_EQ(app.s.TerminalText,
              "[SYS] ERROR: Log not started: " + path + ": 2: No such file or directory\n");
    EXPECT_EQ(tone.count(100), 1);
    EXPECT_FALSE(QFile::exists("velko.tpx"));  // the settings were not touched
}

TEST_F(LogFileTest, ResumeOfAVanishedFolderIsReportedAndStaysOff) {
    app.s.logfile = Path("gone/x.tpx");
    ResumeLog(app);
    EXPECT_FALSE(app.s.log_active);
    EXPECT_TRUE(app.s.TerminalText.startsWith("[SYS] ERROR: Log not resumed: " + app.s.logfile));
    EXPECT_EQ(tone.count(100), 1);
}

TEST_F(LogFileTest, PathsTheSettingsCannotKeepOrOwnFilesAreRefused) {
    ASSERT_TRUE(QFile::link("velko.tpx", "alias.tpx"));
    WriteBytes("velko.tpx", "; settings\r\n");
    const QString refused[] = {
        Path("a;b.tpx"),       Path("line\nbreak.tpx"),  Path("cr\r.tpx"),
        " " + Path("x.tpx"),   Path("x.tpx "),           "velko.tpx",
        Path("velkobuff.tpx"), Path("velko_fifo.tpx"),   Path("sub/velko.tpx"),
        "alias.tpx",           Path("velko_macros.tpx"),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        app.s.TerminalText.clear();
        tone.calls.clear();
        Start("0", path);
        EXPECT_FALSE(app.s.log_active);
        EXPECT_TRUE(app.s.TerminalText.startsWith("[SYS] ERROR: Log not started: "));
        EXPECT_EQ(tone.count(100), 1);
    }
    EXPECT_EQ(ReadAll("velko.tpx"), "; settings\r\n");
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    EXPECT_EQ(left, QStringList({"alias.tpx", "velko.tpx"}));
}

TEST_F(LogFileTest, WriteLogIsSilentWhileOffOrWithoutAFile) {
    WriteLog(app, "x", LogDirection::received);  // off
    app.s.log_active = true;                     // on without a file
    WriteLog(app, "x", LogDirection::received);
    FlushLogIfDue(app);
    EXPECT_TRUE(app.s.TerminalText.isEmpty());
    EXPECT_TRUE(tone.calls.empty());
}

TEST_F(LogFileTest, BufferedTextReachesTheFileWithinASecond) {
    const QString path = Path("tail.tpx");
    Start("0", path);
    Receive("a");
    EXPECT_EQ(ReadAll(path), "");  // still in the write buffer
    clock.advance(999);
    FlushLogIfDue(app);
    EXPECT_EQ(ReadAll(path), "");
    clock.advance(1);
    FlushLogIfDue(app);
    EXPECT_EQ(ReadAll(path), "a");

    // Without a timer the next write flushes what is due.
    Receive("b");
    clock.advance(1000);
    Receive("c");
    EXPECT_EQ(ReadAll(path), "abc");
}

TEST_F(LogFileTest, AFileDeletedRenamedOrReplacedStopsTheLogAtTheNextWrite) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> act;
        QByteArray at_path_after;
    };
    const Case cases[] = {
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, "<missing>"},
        {"renamed",
         [this](const QString& path) { ASSERT_TRUE(QFile::rename(path, Path("moved"))); },
         "<missing>"},
        {"replaced",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             WriteBytes(path, "someone else's");
         },
         "someone else's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name) + ".tpx");
        Start("0", path);
        Receive("before ");
        clock.advance(1000);
        FlushLogIfDue(app);
        ASSERT_EQ(ReadAll(path), "before ");
        // Held open to see what reaches the file after its name is gone.
        const int original = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(original, 0);
        app.s.TerminalText.clear();
        tone.calls.clear();

        c.act(path);
        for (int tick = 0; tick < 3; ++tick) {
            Receive(std::string(3000, 'x'));
            clock.advance(1000);
            FlushLogIfDue(app);
        }
        struct stat st {};
        ASSERT_EQ(fstat(original, &st), 0);
        close(original);
        EXPECT_EQ(st.st_size, 7);  // nothing went where nobody finds it
        EXPECT_EQ(app.s.TerminalText,
                  "[SYS] ERROR: Log stopped: " + path + " was deleted, renamed or replaced\n");
        EXPECT_EQ(tone.count(100), 1);
        EXPECT_FALSE(app.s.log_active);
        EXPECT_FALSE(app.s.log_handle);
        EXPECT_TRUE(ReadAll("velko.tpx").contains("logfile  =   ; no active log file"));
        EXPECT_EQ(ReadAll(path), c.at_path_after);
    }
}

TEST(LogFileGone, AResumedLogThatIsDeletedTurnsTheTitleAndButtonOff) {
    TestApp t;
    const QString path = t.dir.filePath("resumed.tpx");
    WriteBytes("velko.tpx", "logfile = " + path.toUtf8() + "\r\n");
    StartUpCore(t.app);
    UpdateTitle(t.app);  // as the window does once it is placed
    ASSERT_TRUE(t.view.title.endsWith(" [LOG ON]"));
    t.OpenPort();
    ASSERT_TRUE(QFile::remove(path));
    t.port.feed(std::string(5000, 'x'));
    DispatchTimer(t.app, Timer::poll);
    EXPECT_FALSE(t.view.title.contains("[LOG ON]"));
    EXPECT_EQ(t.view.log_button, "Log is OFF");
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] ERROR: Log stopped: " + path));
    EXPECT_FALSE(QFile::exists(path));
    ShutDownCore(t.app);
    RecordedApp next;
    LoadSettings(next);
    EXPECT_TRUE(next.s.logfile.isEmpty());  // not resumed at the next start
}

TEST_F(LogFileTest, FullBufferIsWrittenAtOnce) {
    const QString path = Path("big.tpx");
    Start("0", path);
    const std::string chunk(4096, 'x');
    Receive(chunk);
    EXPECT_EQ(ReadAll(path).size(), 4096);
}

}  // namespace
}  // namespace velko
