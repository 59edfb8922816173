// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "lock_holder.h"
#include "platform/home_folder.h"

namespace velko {
namespace {

// Sets one environment variable for the test's length.
struct EnvVar {
    const char* name;
    QByteArray old;
    bool had;
    EnvVar(const char* n, const QByteArray& value)
        : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        qputenv(name, value);
    }
    ~EnvVar() {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

struct DataHomeCase {
    const char* xdg;
    QString data_home;
};

TEST(HomeFolder, TheDataHomeFollowsXdgDataHomeWhenItIsAbsolute) {
    const EnvVar home("HOME", "/home/ada");
    const DataHomeCase cases[] = {
        {"/srv/data/", "/srv/data"},
        {"/srv//data", "/srv/data"},
        {"", "/home/ada/.local/share"},
        {"relative/data", "/home/ada/.local/share"},
    };
    for (const DataHomeCase& c : cases) {
        SCOPED_TRACE(c.xdg);
        const EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataHome(), c.data_home);
    }
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataHome(), "/home/ada/.local/share");
}

TEST(HomeFolder, EachDesktopVelkoTakesTheFirstFreeFolder) {
    QTemporaryDir tmp;
    const QString data = tmp.filePath("share");  // missing, as on a fresh account
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);

    LockHolder first({"--desktop"}, env);
    EXPECT_EQ(first.line, "held " + data + "/velko");
    LockHolder second({"--desktop"}, env);
    EXPECT_EQ(second.line, "held " + data + "/velko-2");

    DesktopFolder third = ChooseDesktopFolder(data);
    EXPECT_EQ(third.path, data + "/velko-3");
    EXPECT_EQ(third.number, 3);
    EXPECT_TRUE(third.lock.held());
    EXPECT_EQ(third.error, "");

    // The first quits; its folder, with the files it left, goes to the next one.
    QFile settings(data + "/velko/velko.tpx");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("com = 3\r\n");
    settings.close();
    first.End();
    DesktopFolder fourth = ChooseDesktopFolder(data);
    EXPECT_EQ(fourth.path, data + "/velko");
    EXPECT_EQ(fourth.number, 1);
    EXPECT_TRUE(QFile::exists(data + "/velko/velko.tpx"));
    EXPECT_EQ(LockHolder({"--desktop"}, env).line, "held " + data + "/velko-4");
    EXPECT_EQ(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"velko", "velko-2", "velko-3", "velko-4"}));
}

TEST(HomeFolder, ADataHomeThatCannotHoldFoldersIsAnError) {
    QTemporaryDir tmp;
    const QString file = tmp.filePath("share");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const DesktopFolder d = ChooseDesktopFolder(file);
    EXPECT_EQ(d.path, "");
    EXPECT_FALSE(d.lock.held());
    EXPECT_EQ(d.error, "cannot create the folder " + file + "/velko");
}

}  // namespace
}  // namespace velko
