// SPDX-License-Identifier: GPL-3.0-or-later
// The files a run leaves behind hold what was typed and received: each writer
// creates its file for the user alone, and leaves the mode of one that is there.

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <functional>

#include "app/own_files.h"
#include "app/settings.h"
#include "log/log_file.h"
#include "support/test_app.h"
#include "terminal/buffer_file.h"
#include "terminal/export.h"
#include "terminal/history_file.h"
#include "terminal/plot_feed.h"
#include "terminal/receive.h"

namespace velko {
namespace {

// "600" for a file of mode 0600; "missing" when there is none.
std::string ModeOf(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    return QString::number(st.st_mode & 07777, 8).toStdString();
}

// The umask a desktop session has, for one test.
class Umask022 {
public:
    Umask022() : old_(umask(022)) {}
    ~Umask022() { umask(old_); }
    Umask022(const Umask022&) = delete;
    Umask022& operator=(const Umask022&) = delete;

private:
    mode_t old_;
};

struct Writer {
    const char* what;
    QString file;
    std::function<void(TestApp&)> write;  // makes or rewrites 'file' in the working folder
};

const QString kTyped = QStringLiteral("AT+CWJAP=\"net\",\"secret\"");

std::vector<Writer> Writers() {
    return {
        {"settings", QString::fromLatin1(kSettingsFile),
         [](TestApp& t) { ASSERT_TRUE(SaveSettings(t.app).ok); }},
        {"buffer, rewritten whole", kBufferFileName,
         [](TestApp& t) {
             t.app.s.RxText = kTyped;
             ASSERT_TRUE(SaveBufferFile(t.app.s.RxText, t.app.unread_files).ok);
         }},
        {"buffer, appended to", kBufferFileName,
         [](TestApp&) { ASSERT_TRUE(AppendToBufferFile(kTyped).ok); }},
        {"history", kHistoryFileName,
         [](TestApp& t) {
             t.app.s.CommandHistory = {kTyped};
             SaveCommandHistory(t.app);
         }},
        {"log", QStringLiteral("typed_log.tpx"),
         [](TestApp& t) {
             t.ask.line_answers = {"0"};
             t.ask.file_answers = {t.dir.filePath("typed_log.tpx")};
             StartLog(t.app);
             ASSERT_TRUE(t.app.s.log_active);
             WriteLog(t.app, kTyped, LogDirection::sent);
             CloseLogFile(t.app);
         }},
        {"terminal export", QStringLiteral("velko_export.txt"),
         [](TestApp& t) {
             t.ask.file_answers = {t.dir.filePath("velko_export.txt")};
             SaveTerminalExport(t.app, AskTerminalExportPath(t.app), kTyped);
         }},
        {"plot data", QStringLiteral("velko_plot.csv"),
         [](TestApp& t) {
             t.OpenPort();
             TogglePlot(t.app);
             t.port.feed("t:21.5\n");
             PollReceive(t.app);
             t.ask.file_answers = {t.dir.filePath("velko_plot.csv")};
             ExportPlotData(t.app);
         }},
    };
}

TEST(OwnFileModes, EachWriterCreatesItsFileForTheUserAlone) {
    const Umask022 session_umask;
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.what);
        TestApp t;
        w.write(t);
        EXPECT_EQ(ModeOf(w.file), "600");
    }
}

TEST(OwnFileModes, AFileThatIsThereKeepsItsMode) {
    const Umask022 session_umask;
    for (const Writer& w : Writers()) {
        for (const mode_t mode : {mode_t{0644}, mode_t{0640}}) {
            SCOPED_TRACE(std::string(w.what) + " " + QString::number(mode, 8).toStdString());
            TestApp t;
            QFile old(w.file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
            old.close();
            ASSERT_EQ(chmod(QFile::encodeName(w.file).constData(), mode), 0);
            w.write(t);
            EXPECT_EQ(ModeOf(w.file), QString::number(mode, 8).toStdString());
            QFile now(w.file);
            ASSERT_TRUE(now.open(QIODevice::ReadOnly));
            EXPECT_NE(now.readAll(), "old\r\n") << "the writer did not write";
        }
    }
}

}  // namespace
}  // namespace velko
