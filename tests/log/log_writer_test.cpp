// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "log/log_file.h"
#include "log/log_test_support.h"
#include "log/log_writer.h"

namespace velko {
namespace {

class LogWriterTest : public LogFolderTest {};

TEST_F(LogWriterTest, OpenAppendsAndNeverTruncates) {
    const QString path = Path("keep.tpx");
    WriteBytes(path, "old");
    QString error;
    {
        auto w = LogWriter::Open(path, &error);
        ASSERT_TRUE(w) << error.toStdString();
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_TRUE(w->append("new", 0));
        EXPECT_TRUE(w->close());
    }
    {
        auto w = LogWriter::Open(path, &error);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->append("!", 0));
    }  // the destructor writes out what is buffered
    EXPECT_EQ(ReadAll(path), "oldnew!");
}

TEST_F(LogWriterTest, OnlyRegularFilesAreTaken) {
    ASSERT_EQ(mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        QString path;
        const char* error;
    };
    // A FIFO without a reader would block an ordinary open for good.
    const Case cases[] = {{Path("fifo"), "not a regular file"},
                          {Path("folder"), "not a regular file"},
                          {"/dev/null", "not a regular file"},
                          {QString(), "No such file or directory"}};
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(LogWriter::Open(c.path, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

// Makes writes beyond 'bytes' fail with EFBIG for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(LogWriterTest, WriteErrorIsReportedOnceAndNothingIsLostOnceItClears) {
    const QString path = Path("full.tpx");
    ask.line_answers = {"0"};
    ask.file_answers = {path};
    StartLog(app);
    ASSERT_TRUE(app.s.log_active);
    app.s.TerminalText.clear();

    const QString chunk(5000, u'x');
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        WriteLog(app, chunk, LogDirection::received);
        WriteLog(app, chunk, LogDirection::received);
        clock.advance(2000);
        FlushLogIfDue(app);
    }
    EXPECT_EQ(app.s.TerminalText,
              "[SYS] ERROR: Log write failed: " + path + ": 27: File too large\n");
    EXPECT_EQ(tone.count(100), 1);
    EXPECT_TRUE(app.s.log_active);

    WriteLog(app, "end", LogDirection::received);
    CloseLogFile(app);
    EXPECT_EQ(ReadAll(path), (chunk + chunk + "end").toUtf8());
    EXPECT_EQ(tone.count(100), 1);
}

TEST_F(LogWriterTest, FileThatKeepsFailingDoesNotGrowMemoryWithoutEnd) {
    QString error;
    auto w = LogWriter::Open(Path("full.tpx"), &error);
    ASSERT_TRUE(w);
    const QByteArray chunk(64 * 1024, 'x');
    FileSizeLimit limit(0);
    ASSERT_TRUE(limit.ok());
    bool all_taken = true;
    for (int i = 0; i < 40; ++i) all_taken = w->append(chunk, 0) && all_taken;
    EXPECT_FALSE(all_taken);
    EXPECT_LE(w->pending(), LogWriter::kMaxPendingBytes + chunk.size());
    EXPECT_FALSE(w->error().isEmpty());
}

}  // namespace
}  // namespace velko
