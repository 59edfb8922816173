// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cli/cli_settings.h"
#include "support/fake_device_tree.h"

namespace velko {
namespace {

TEST(CliSettings, TakesThePortLinesAndTheBootloaderRateOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("velko.tpx");
    const QByteArray text =
        "com = 7\r\nblbaud = 57600 ; old Nano\r\nport7 = /tmp/w/tty\r\nPORT9=/dev/ttyS4\n"
        "port3 = /dev/a\r\nport3 =\r\ntermbaud = 9600\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QDateTime before = QFileInfo(path).lastModified();
    const CliSettings s = ReadCliSettings(path);
    EXPECT_EQ(s.blbaud, 57600);
    EXPECT_EQ(s.port_paths, (std::map<int64_t, QString>{{7, "/tmp/w/tty"}, {9, "/dev/ttyS4"}}));
    // Read only: the file stays as it was and nothing is added to the folder.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"velko.tpx"});
}

TEST(CliSettings, AMissingOrUnusableFileGivesTheDefaults) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.tpx");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("blbaud = 12\r\nport0 = /dev/x\r\n");  // a rate out of range, no COM0
    }
    for (const QString& path : {dir.filePath("missing.tpx"), dir.path(), bad}) {
        SCOPED_TRACE(path.toStdString());
        const CliSettings s = ReadCliSettings(path);
        EXPECT_EQ(s.blbaud, 115200);
        EXPECT_TRUE(s.port_paths.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.tpx")));
}

TEST(CliSettings, WithStablePortsACOMNumberNamesTheDeviceThePortListShowsOnIt) {
    FakeDeviceTree tree;
    tree.Plug(kOther, "ttyUSB0");  // took the board's old name
    tree.Plug(kBoard, "ttyUSB1");
    QTemporaryDir dir;
    const QString path = dir.filePath("velko.tpx");
    const QByteArray lines =
        "port1 = " + kBoard.ById().toUtf8() + "  ; remembered by Velko\r\nport7 = /tmp/w/tty\r\n";
    struct Case {
        QByteArray key;
        std::map<int64_t, QString> want;
    };
    const Case cases[] = {
        {"stableports = 1\r\n",
         {{1, tree.at(kBoard.ById())}, {2, tree.at("/dev/ttyUSB0")}, {7, "/tmp/w/tty"}}},
        // Without the key the marked line counts for nothing, and the fixed map is the
        // port argument's own.
        {"", {{7, "/tmp/w/tty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.key + lines);
        }
        EXPECT_EQ(ReadCliSettings(path, tree.root()).port_paths, c.want);
    }
}

}  // namespace
}  // namespace velko
