// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/recording_view.h"
#include "terminal/history.h"
#include "terminal/history_file.h"

namespace velko {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Loads the history file at 'path' into a's history; true when it was read.
bool LoadCommandHistoryFrom(App& a, const QString& path) {
    FileRead found;
    a.s.CommandHistory = ReadCommandHistory(path, &found);
    return found.status == ReadStatus::read;
}

FileResult SaveCommandHistoryTo(const App& a, const QString& path) {
    return WriteCommandHistory(path, a.s.CommandHistory);
}

class HistoryFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    RecordedApp app;
};

TEST_F(HistoryFileTest, SavedFileIsNewestFirstWithCrLfAndLoadsBack) {
    AddToHistory(app.s.CommandHistory, app.s.history_index, "AT");
    AddToHistory(app.s.CommandHistory, app.s.history_index, "ATI");
    const QString path = Path("h.tpx");
    ASSERT_TRUE(SaveCommandHistoryTo(app, path).ok);
    EXPECT_EQ(ReadAll(path), "ATI\r\nAT\r\n");

    RecordedApp next;
    ASSERT_TRUE(LoadCommandHistoryFrom(next, path));
    EXPECT_EQ(next.s.CommandHistory, QStringList({"ATI", "AT"}));
}

TEST_F(HistoryFileTest, EntriesSurviveUnchanged) {
    app.s.CommandHistory = {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                              "e \xE2\x82\xAC"),
                            "   ",
                            " lead",
                            "trail ",
                            "a;b=c",
                            "[0D]"};
    const QString path = Path("h.tpx");
    ASSERT_TRUE(SaveCommandHistoryTo(app, path).ok);
    RecordedApp next;
    ASSERT_TRUE(LoadCommandHistoryFrom(next, path));
    EXPECT_EQ(next.s.CommandHistory, app.s.CommandHistory);
}

TEST_F(HistoryFileTest, EmptyHistoryGivesAnEmptyFile) {
    const QString path = Path("h.tpx");
    WriteBytes(path, "old\r\n");
    ASSERT_TRUE(SaveCommandHistoryTo(app, path).ok);
    EXPECT_EQ(ReadAll(path), "");
}

TEST_F(HistoryFileTest, ReadsEveryLineEndAndSkipsEmptyLines) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList entries;
    };
    const Case cases[] = {
        {"LF only, as other editors write", "ATI\nAT\n\nATZ\n", {"ATI", "AT", "ATZ"}},
        {"CR only", "ATI\rAT\r\r", {"ATI", "AT"}},
        {"mixed, last line without an end", "a\r\n\r\nb\n\rc", {"a", "b", "c"}},
        {"byte-order mark is not part of the first entry",
         "\xEF\xBB\xBF"
         "AT\r\n",
         {"AT"}},
        {"empty file", "", {}},
        {"a line holding only a byte-order mark is empty",
         "\xEF\xBB\xBF\xEF\xBB\xBF\r\nAT\r\n\xEF\xBB\xBF\r\nATI\n\xEF\xBB\xBF",
         {"AT", "ATI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("h.tpx");
        WriteBytes(path, c.bytes);
        app.s.CommandHistory = {"stale"};
        ASSERT_TRUE(LoadCommandHistoryFrom(app, path));
        EXPECT_EQ(app.s.CommandHistory, c.entries);
    }
}

TEST_F(HistoryFileTest, MissingFileOrFolderLeavesHistoryEmpty) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tpx"));
    for (const QString& name : {QString("missing.tpx"), QString("folder.tpx")}) {
        app.s.CommandHistory = {"stale"};
        EXPECT_FALSE(LoadCommandHistoryFrom(app, Path(name))) << name.toStdString();
        EXPECT_TRUE(app.s.CommandHistory.isEmpty());
    }
}

TEST_F(HistoryFileTest, UnwritablePlaceLeavesNoFileBehind) {
    app.s.CommandHistory = {"AT"};
    const FileResult r = SaveCommandHistoryTo(app, Path("no/such/folder/h.tpx"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(HistoryFileTest, LongFileLoadsWholeAndIsCutByTheNextLine) {
    QByteArray bytes;
    for (int i = 150; i >= 1; --i) bytes += "L" + QByteArray::number(i) + "\r\n";
    const QString path = Path("h.tpx");
    WriteBytes(path, bytes);
    ASSERT_TRUE(LoadCommandHistoryFrom(app, path));
    ASSERT_EQ(app.s.CommandHistory.size(), 150);
    AddToHistory(app.s.CommandHistory, app.s.history_index, "new");
    ASSERT_EQ(app.s.CommandHistory.size(), 100);
    EXPECT_EQ(app.s.CommandHistory[1], "L150");
    EXPECT_EQ(app.s.CommandHistory.back(), "L52");
}

TEST_F(HistoryFileTest, GarbageFileLoadsWhatItCanAndSavesBackTheSame) {
    ASSERT_TRUE(LoadCommandHistoryFrom(app, VELKO_FIXTURES "/history/garbage.tpx"));
    const QStringList& h = app.s.CommandHistory;
    ASSERT_EQ(h.size(), 125);
    EXPECT_EQ(h[0], "first");
    EXPECT_EQ(h[1][0].unicode(), 0);  // binary bytes, NUL included, stay one entry
    EXPECT_TRUE(h[1].contains("ABC"));
    EXPECT_EQ(h[2], QString(5000, u'L'));
    EXPECT_TRUE(h[3].startsWith("bad "));
    EXPECT_TRUE(h[3].contains(QChar::ReplacementCharacter));
    EXPECT_EQ(h[4], "cmd0");
    EXPECT_EQ(h[123], "cmd119");
    EXPECT_EQ(h[124], "no line end at the end");

    const QString path = Path("h.tpx");
    ASSERT_TRUE(SaveCommandHistoryTo(app, path).ok);
    RecordedApp next;
    ASSERT_TRUE(LoadCommandHistoryFrom(next, path));
    EXPECT_EQ(next.s.CommandHistory, h);
}

TEST_F(HistoryFileTest, StartAndShutdownUseTheFileInTheWorkingFolder) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    AddToHistory(app.s.CommandHistory, app.s.history_index, "AT");
    AddToHistory(app.s.CommandHistory, app.s.history_index, "ATI");
    SaveCommandHistory(app);
    const QByteArray saved = ReadAll(Path("velko_fifo.tpx"));
    RecordedApp next;
    LoadCommandHistory(next);
    QDir::setCurrent(previous);
    EXPECT_EQ(saved, "ATI\r\nAT\r\n");
    EXPECT_EQ(next.s.CommandHistory, QStringList({"ATI", "AT"}));
}

}  // namespace
}  // namespace velko
