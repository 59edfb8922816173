// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>

#include "platform/atomic_file.h"
#include "support/file_nodes.h"

namespace velko {
namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QStringList Entries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name);
    }
    static QByteArray Contents(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
        return f.readAll();
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Every entry of the folder with what it is.
    std::map<QString, std::string> Snapshot() const {
        std::map<QString, std::string> all;
        for (const QString& name : Entries()) all[name] = DescribeNode(dir_.filePath(name));
        return all;
    }
    static mode_t Mode(const QString& path) {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        return st.st_mode & 07777;
    }

    QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, NewFileGets0600MinusTheUmask) {
    const mode_t old = umask(022);
    const FileResult r = WriteFileAtomically(Path("a.tpx"), "hello\r\n");
    umask(0277);  // a umask that takes the owner's write bit too
    const FileResult masked = WriteFileAtomically(Path("b.tpx"), "hello\r\n");
    umask(old);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(masked.ok) << masked.error.toStdString();
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(Contents(Path("a.tpx")), "hello\r\n");
    EXPECT_EQ(Mode(Path("a.tpx")), mode_t{0600});
    EXPECT_EQ(Mode(Path("b.tpx")), mode_t{0400});
    EXPECT_EQ(Entries(), (QStringList{"a.tpx", "b.tpx"}));
}

TEST_F(AtomicFileTest, ReplacesContentAndKeepsPermissions) {
    Put(Path("a.tpx"), QByteArray(5000, 'o'));
    ASSERT_EQ(chmod(QFile::encodeName(Path("a.tpx")).constData(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(Path("a.tpx"), "new").ok);
    EXPECT_EQ(Contents(Path("a.tpx")), "new");
    EXPECT_EQ(Mode(Path("a.tpx")), mode_t{0600});

    ASSERT_TRUE(WriteFileAtomically(Path("a.tpx"), QByteArrayView()).ok);
    EXPECT_EQ(Contents(Path("a.tpx")), "");
    EXPECT_EQ(Entries(), QStringList{"a.tpx"});
}

TEST_F(AtomicFileTest, WritesLargeDataWhole) {
    QByteArray big(3 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 4096);
    ASSERT_TRUE(WriteFileAtomically(Path("big.bin"), big).ok);
    EXPECT_EQ(Contents(Path("big.bin")), big);
}

TEST_F(AtomicFileTest, FollowsASymbolicLinkAndKeepsIt) {
    Put(Path("real.tpx"), "old");
    ASSERT_TRUE(QFile::link(Path("real.tpx"), Path("link.tpx")));
    ASSERT_TRUE(WriteFileAtomically(Path("link.tpx"), "new").ok);
    EXPECT_TRUE(QFileInfo(Path("link.tpx")).isSymLink());
    EXPECT_EQ(Contents(Path("real.tpx")), "new");
    EXPECT_EQ(Entries(), (QStringList{"link.tpx", "real.tpx"}));
}

// As root a rename over a device node would put a regular file in place of
// /dev/null itself; here the nodes are made in the test folder.
TEST_F(AtomicFileTest, NeverReplacesWhatIsNoRegularFile) {
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    // Relative, absolute and chained links to them.
    ASSERT_TRUE(QFile::link("pipe", Path("to-pipe")));
    ASSERT_TRUE(QFile::link(Path("pipe"), Path("abs-pipe")));
    ASSERT_TRUE(QFile::link("to-pipe", Path("to-link")));
    ASSERT_TRUE(QFile::link("folder", Path("to-folder")));
    if (MakeNullDevice(Path("null"))) {
        ASSERT_TRUE(QFile::link("null", Path("to-null")));
    }
    const std::map<QString, std::string> before = Snapshot();
    for (const auto& [name, what] : before) {
        const FileResult r = WriteFileAtomically(dir_.filePath(name), "data");
        EXPECT_FALSE(r.ok) << what;
        EXPECT_EQ(r.error, "not a regular file") << what;
    }
    EXPECT_EQ(Snapshot(), before);  // each left as it was, and no temporary anywhere
}

TEST_F(AtomicFileTest, ALinkToAMissingFileCreatesItWhereTheLinkEnds) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link("sub/real.tpx", Path("a.tpx")));  // relative to the link's folder
    ASSERT_TRUE(QFile::link("../a.tpx", Path("sub/b.tpx")));  // a chain back through a.tpx
    ASSERT_TRUE(WriteFileAtomically(Path("sub/b.tpx"), "new").ok);
    EXPECT_EQ(DescribeNode(Path("a.tpx")), "link to " + Path("sub/real.tpx").toStdString());
    EXPECT_EQ(DescribeNode(Path("sub/b.tpx")), "link to " + Path("a.tpx").toStdString());
    EXPECT_EQ(Contents(Path("sub/real.tpx")), "new");
    EXPECT_EQ(Entries(), (QStringList{"a.tpx", "sub"}));

    ASSERT_TRUE(QFile::link("loop", Path("loop")));
    const FileResult r = WriteFileAtomically(Path("loop"), "data");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromLocal8Bit(strerror(ELOOP)));
    EXPECT_EQ(DescribeNode(Path("loop")), "link to " + Path("loop").toStdString());
}

TEST_F(AtomicFileTest, TargetThatIsAFolderFailsAndLeavesNoTemporary) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("a.tpx"));
    Put(Path("a.tpx/inside"), "keep");
    const FileResult r = WriteFileAtomically(Path("a.tpx"), "data");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QFileInfo(Path("a.tpx")).isDir());
    EXPECT_EQ(Contents(Path("a.tpx/inside")), "keep");
    EXPECT_EQ(Entries(), QStringList{"a.tpx"});
}

TEST_F(AtomicFileTest, MissingFolderFailsWithTheSystemText) {
    const FileResult r = WriteFileAtomically(Path("no/such/a.tpx"), "data");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromLocal8Bit(strerror(ENOENT)));
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(WriteFileAtomically(QString(), "data").ok);
}

// A write that fails half-way: the file-size limit stops it after 1000 bytes.
TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFile) {
    Put(Path("a.tpx"), "old content");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileResult r = WriteFileAtomically(Path("a.tpx"), QByteArray(4000, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(Contents(Path("a.tpx")), "old content");
    EXPECT_EQ(Entries(), QStringList{"a.tpx"});
}

TEST_F(AtomicFileTest, ReadLimitedTakesAtMostTheLimit) {
    Put(Path("r.tpx"), "0123456789");
    struct Case {
        qint64 limit;
        QByteArray want;
    };
    const Case kCases[] = {{100, "0123456789"}, {10, "0123456789"}, {4, "0123"}, {0, ""}, {-1, ""}};
    for (const Case& c : kCases) {
        bool ok = false;
        EXPECT_EQ(ReadFileLimited(Path("r.tpx"), c.limit, &ok), c.want) << c.limit;
        EXPECT_TRUE(ok) << c.limit;
    }
    Put(Path("empty.tpx"), "");
    bool ok = false;
    EXPECT_EQ(ReadFileLimited(Path("empty.tpx"), 100, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFileLimited(Path("r.tpx"), 3, nullptr), "012");
}

TEST_F(AtomicFileTest, ReadLimitedRefusesWhatIsNoRegularFile) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    for (const char* name : {"missing", "folder", "fifo"}) {
        bool ok = true;
        EXPECT_TRUE(ReadFileLimited(Path(name), 100, &ok).isEmpty()) << name;
        EXPECT_FALSE(ok) << name;
    }
}

TEST_F(AtomicFileTest, ReadCheckedTellsMissingFromUnreadable) {
    Put(Path("mode000"), "secret");
    ASSERT_EQ(chmod(QFile::encodeName(Path("mode000")).constData(), 0), 0);
    ASSERT_TRUE(QFile::link("/proc/self/mem", Path("io-error")));  // EIO at address 0
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling")));
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    struct Case {
        const char* name;
        ReadStatus status;
        const char* error;
    };
    const Case kCases[] = {
        {"missing", ReadStatus::missing, ""},
        {"dangling", ReadStatus::missing, ""},
        {"mode000", ReadStatus::unreadable, "Permission denied"},
        {"io-error", ReadStatus::unreadable, "Input/output error"},
        {"fifo", ReadStatus::unreadable, "not a regular file"},
        {"folder", ReadStatus::unreadable, "not a regular file"},
    };
    PermissionsHold hold;
    ASSERT_TRUE(hold.ok());
    for (const Case& c : kCases) {
        const FileRead found = ReadFileChecked(Path(c.name), 100);
        EXPECT_EQ(found.status, c.status) << c.name;
        EXPECT_EQ(found.error, c.error) << c.name;
        EXPECT_TRUE(found.bytes.isEmpty()) << c.name;
    }
}

}  // namespace
}  // namespace velko
