// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "session/startup.h"
#include "session/timer_work.h"
#include "support/file_nodes.h"
#include "support/small_file_system.h"
#include "support/test_app.h"
#include "terminal/buffer_file.h"
#include "terminal/receive.h"

namespace velko {
namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files may grow only to 'bytes' while it lives: a disk that is full.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit lim = old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, SIG_DFL);
    }
};

QStringList FilesHere() {
    return QDir(".").entryList(QDir::Files | QDir::Hidden);
}

TEST(LoadBufferFile, LineEndsBecomeOneLfAndTheLastLineIsEnded) {
    struct Case {
        const char* name;
        QByteArray file;
        QString loaded;
    };
    const Case cases[] = {
        {"mixed line ends", "ab\r\ncd\ref", "ab\ncd\nef\n"},
        {"empty file", "", ""},
        {"empty lines", "\r\n\n\r\r\n", "\n\n\n\n"},
        {"LF CR is two line ends", "x\n\ry", "x\n\ny\n"},
        {"UTF-8 text", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", QString::fromUtf8("grüß €\n")},
        {"CR at the end of the first block", QByteArray((1 << 20) - 1, 'a') + "\r\nb",
         QString((1 << 20) - 1, 'a') + "\nb\n"},
        {"UTF-8 sequence across blocks", QByteArray((1 << 20) - 1, 'a') + "\xE2\x82\xAC",
         QString((1 << 20) - 1, 'a') + QString::fromUtf8("€\n")},
        // What is not UTF-8 shows as U+FFFD, as everywhere else the text is decoded.
        {"sequence cut off by the end of the file", "ab\xE2\x82",
         QString::fromUtf8("ab\xE2\x82") + "\n"},
        {"sequence cut off by the end of the first block",
         QByteArray((1 << 20) - 2, 'a') + "\xE2\x82\ncd",
         QString::fromUtf8(QByteArray((1 << 20) - 2, 'a') + "\xE2\x82\ncd\n")},
        {"byte-order mark of the file is no text",
         "\xEF\xBB\xBF"
         "ab",
         "ab\n"},
        {"a mark further on is", "a\xEF\xBB\xBF", QString("a") + QChar(0xFEFF) + "\n"},
    };
    for (const Case& c : cases) {
        TestApp t;
        WriteFile("velkobuff.tpx", c.file);
        t.app.s.RxText = "old";
        LoadBufferFile(t.app);
        EXPECT_EQ(t.app.s.RxText, c.loaded) << c.name;
    }
}

TEST(LoadBufferFile, MissingOrNotAFileGivesNothing) {
    TestApp t;
    t.app.s.RxText = "old";
    LoadBufferFile(t.app);
    EXPECT_TRUE(t.app.s.RxText.isEmpty());
    ASSERT_TRUE(QDir(".").mkdir("velkobuff.tpx"));
    LoadBufferFile(t.app);
    EXPECT_TRUE(t.app.s.RxText.isEmpty());
    ASSERT_TRUE(QDir(".").rmdir("velkobuff.tpx"));
    ASSERT_EQ(mkfifo("velkobuff.tpx", 0644), 0);  // must not wait for a writer
    LoadBufferFile(t.app);
    EXPECT_TRUE(t.app.s.RxText.isEmpty());
}

TEST(LoadBufferFile, KeepsOnlyTheLastCharactersOfALargeFile) {
    struct Case {
        const char* name;
        QByteArray file;
        QString expected_tail;  // what the last kRxTextCap characters must end with
    };
    QByteArray lines;
    for (int i = 0; lines.size() < kRxTextCap + (1 << 20); ++i)
        lines += QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    QByteArray one_line(kRxTextCap + 5, 'z');
    one_line[5] = 'A';  // the first character kept once the added LF is counted
    // Three times the cap of 3-byte characters: more than the tail the loader reads.
    QByteArray wide;
    for (qsizetype i = 0; i < kRxTextCap + 1000; ++i) wide += "\xE2\x82\xAC";
    wide += "\r\nend";

    for (const auto& [name, file] :
         {std::pair{"many lines", lines}, std::pair{"one line", one_line},
          std::pair{"wide characters", wide}}) {
        TestApp t;
        WriteFile("velkobuff.tpx", file);
        LoadBufferFile(t.app);
        QString all = QString::fromUtf8(file);
        all.replace("\r\n", "\n").replace('\r', '\n');
        if (!all.endsWith('\n')) all += '\n';
        ASSERT_EQ(t.app.s.RxText.size(), kRxTextCap) << name;
        EXPECT_TRUE(t.app.s.RxText == all.right(kRxTextCap)) << name;
    }
}

TEST(LoadBufferFile, StartUpShowsTheLoadedTextAndItsSize) {
    TestApp t;
    WriteFile("velkobuff.tpx", "ab\r\ncd\ref");
    StartUpCore(t.app);
    EXPECT_TRUE(t.app.s.TerminalText.startsWith("ab\ncd\nef\n"));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("[SYS] Buffer loaded: 9 bytes\n"));
    EXPECT_EQ(t.app.s.TrafficText, "ab\ncd\nef\n");
    ShutDownCore(t.app);

    TestApp empty;
    WriteFile("velkobuff.tpx", "");
    StartUpCore(empty.app);
    EXPECT_TRUE(
        empty.app.s.TerminalText.endsWith("[SYS] Velko ready. Press COM button to connect.\n"));
    ShutDownCore(empty.app);
}

TEST(FlushRxBacklog, AppendsOnceAThousandAndTwentyFourBytesWait) {
    TestApp t;
    t.OpenPort();
    WriteFile("velkobuff.tpx", "before\n");
    t.port.feed(std::string(1022, 'a') + "\x1b");  // 1023 bytes, 1026 characters
    PollReceive(t.app);
    DispatchTimer(t.app, Timer::buffer);
    DispatchTimer(t.app, Timer::buffer);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "before\n");
    EXPECT_EQ(t.app.s.rx_backlog_bytes, 1023);

    t.port.feed("b");
    PollReceive(t.app);
    DispatchTimer(t.app, Timer::buffer);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "before\n" + QByteArray(1022, 'a') + "[1B]b");
    EXPECT_EQ(t.app.s.rx_backlog_bytes, 0);
    EXPECT_TRUE(t.app.s.RxBacklog.isEmpty());
}

TEST(AppendBufferFile, AFailedAppendIsReportedAndTakenBack) {
    TestApp t;
    WriteFile("velkobuff.tpx", QByteArray(100, 'o'));
    t.app.s.RxBacklog = QString(5000, 'n');
    t.app.s.rx_backlog_bytes = 5000;
    {
        FileSizeLimit full(1000);  // the first 900 bytes would fit
        FlushRxBacklog(t.app);
    }
    EXPECT_EQ(ReadAll("velkobuff.tpx"), QByteArray(100, 'o'));
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] ERROR: Could not append to velkobuff.tpx: "));
    EXPECT_EQ(t.tone.count(100), 1);
    EXPECT_EQ(t.app.s.rx_backlog_bytes, 0);  // dropped: the shutdown rewrite has it all

    EXPECT_TRUE(AppendToBufferFile("more").ok);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), QByteArray(100, 'o') + "more");
    QFile::remove("velkobuff.tpx");
    EXPECT_TRUE(AppendToBufferFile(QString::fromUtf8("€")).ok);  // created when missing
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "\xE2\x82\xAC");
}

// Waiting received text as the receive path leaves it, then the 2-second tick.
void FlushBacklogOf(TestApp& t, qsizetype bytes) {
    t.app.s.RxBacklog = QString(bytes, 'n');
    t.app.s.rx_backlog_bytes = bytes;
    DispatchTimer(t.app, Timer::buffer);
}

TEST(AppendBufferFile, AFailureIsReportedOnceUntilAnAppendWorksAgain) {
    TestApp t;
    WriteFile("velkobuff.tpx", "before\n");
    const QString full = "[SYS] ERROR: Could not append to velkobuff.tpx: File too large\n";
    for (int round = 1; round <= 2; ++round) {
        {
            FileSizeLimit limit(100);
            for (int tick = 0; tick < 3; ++tick) FlushBacklogOf(t, 2000);
        }
        EXPECT_EQ(t.app.s.TerminalText.count(full), round);
        EXPECT_EQ(t.tone.count(100), round);
        FlushBacklogOf(t, 1024);  // room again
        EXPECT_EQ(ReadAll("velkobuff.tpx").size(), 7 + 1024 * round);
    }

    // In its place during the run: a FIFO, which no append opens.
    TestApp fifo;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_TRUE(QFile::link("pipe", "velkobuff.tpx"));
    for (int tick = 0; tick < 3; ++tick) FlushBacklogOf(fifo, 2000);
    EXPECT_EQ(fifo.app.s.TerminalText,
              "[SYS] ERROR: Could not append to velkobuff.tpx: not a regular file\n");
    EXPECT_EQ(fifo.tone.count(100), 1);
    EXPECT_EQ(DescribeNode("pipe"), "fifo 600");
}

TEST(AppendBufferFile, AFullDiskIsNamedAsSuch) {
    TestApp t;
    const std::optional<std::string> shown = OnSmallFileSystem(64 * 1024, [&t] {
        WriteFile("velkobuff.tpx", "before\n");
        QFile filler("filler");
        if (!filler.open(QIODevice::WriteOnly)) return std::string("no filler");
        while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
        }
        filler.close();
        FlushBacklogOf(t, 5000);  // more than the buffer file's last page still holds
        FlushBacklogOf(t, 5000);
        return (t.app.s.TerminalText + QString::number(t.tone.count(100)) + "|" +
                QString::fromLatin1(ReadAll("velkobuff.tpx")))
            .toStdString();
    });
    if (!shown) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(*shown,
              "[SYS] ERROR: Could not append to velkobuff.tpx: No space left on device\n"
              "1|before\n");
}

TEST(SaveBufferFile, AFullDiskKeepsTheOldBuffer) {
    TestApp t;
    WriteFile("velkobuff.tpx", "old buffer\n");
    t.app.s.RxText = QString(4096, 'x');
    FileResult saved;
    {
        FileSizeLimit full(1000);
        saved = SaveBufferFile(t.app.s.RxText, t.app.unread_files);
    }
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "old buffer\n");
    EXPECT_EQ(FilesHere(), QStringList{"velkobuff.tpx"});  // no temporary left behind
    EXPECT_TRUE(SaveBufferFile(t.app.s.RxText, t.app.unread_files).ok);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), QByteArray(4096, 'x'));
}

TEST(SaveBufferFile, ACrashWhileSavingKeepsTheOldBuffer) {
    TestApp t;
    WriteFile("velkobuff.tpx", "old buffer\n");
    t.app.s.RxText = QString(100000, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process is killed by the kernel in the middle of writing.
        rlimit lim{50000, 50000};
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_DFL);
        static_cast<void>(SaveBufferFile(t.app.s.RxText, t.app.unread_files));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "old buffer\n");
    LoadBufferFile(t.app);
    EXPECT_EQ(t.app.s.RxText, "old buffer\n");
}

TEST(SaveBufferFile, ShutdownWritesWhatTheNextStartLoads) {
    TestApp t;
    StartUpCore(t.app);
    t.app.s.RxText = QString::fromUtf8("one\ntwo [1B] €\n");
    ShutDownCore(t.app);
    EXPECT_EQ(ReadAll("velkobuff.tpx"), "one\ntwo [1B] \xE2\x82\xAC\n");

    TestApp again;
    QDir::setCurrent(t.dir.path());
    StartUpCore(again.app);
    EXPECT_EQ(again.app.s.RxText, QString::fromUtf8("one\ntwo [1B] €\n"));
    ShutDownCore(again.app);
}

}  // namespace
}  // namespace velko
