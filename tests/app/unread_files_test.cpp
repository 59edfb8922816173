// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/file_nodes.h"
#include "support/test_app.h"
#include "terminal/receive.h"

namespace velko {
namespace {

// Something in the place of one of Velko's own files that it cannot read.
struct Unreadable {
    const char* kind;
    const char* why;                           // the reason the start-up message gives
    std::function<bool(const QString&)> make;  // false: cannot be made here
};

bool WriteMode000(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write("user's own\r\n") != 12) return false;
    f.close();
    return chmod(QFile::encodeName(name).constData(), 0) == 0;
}

const Unreadable kUnreadable[] = {
    {"no permission", "Permission denied", WriteMode000},
    // Reading a process's memory at address 0 fails with EIO: a real I/O error.
    {"I/O error", "Input/output error",
     [](const QString& name) { return QFile::link("/proc/self/mem", name); }},
    {"FIFO", "not a regular file",
     [](const QString& name) { return mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }},
    {"link to a FIFO", "not a regular file",
     [](const QString& name) { return mkfifo("pipe", 0600) == 0 && QFile::link("pipe", name); }},
    {"device node", "not a regular file", MakeNullDevice},
    {"folder", "not a regular file", [](const QString& name) { return QDir().mkdir(name); }},
};

const char* const kOwnFiles[] = {"velko.tpx", "velkobuff.tpx", "velko_fifo.tpx"};

TEST(UnreadableFiles, AreReportedOnceAtStartAndLeftAloneAtShutdown) {
    for (const char* file : kOwnFiles) {
        for (const Unreadable& u : kUnreadable) {
            SCOPED_TRACE(std::string(file) + ", " + u.kind);
            TestApp t;
            const QString name = QString::fromLatin1(file);
            if (!u.make(name)) {
                // Only a device node needs a right (making nodes) that not every run has.
                EXPECT_STREQ(u.kind, "device node");
                continue;
            }
            const std::string before = DescribeNode(name);
            const std::string pipe_before = DescribeNode("pipe");
            {
                PermissionsHold hold;
                ASSERT_TRUE(hold.ok());
                StartUpCore(t.app);
            }
            const QString message = "[SYS] ERROR: Could not read " + name + ": " + u.why +
                                    " - left as it is, not saved at exit\n";
            EXPECT_EQ(t.app.s.TerminalText.count(message), 1) << t.app.s.TerminalText.toStdString();
            EXPECT_EQ(t.tone.count(100), 1);

            // A run that has something to save: received text for the buffer
            // file's append, a sent line, settings saved while it runs.
            t.OpenPort();
            t.port.feed(std::string(2000, 'r'));
            PollReceive(t.app);
            DispatchTimer(t.app, Timer::buffer);
            t.app.s.CommandHistory = {"AT"};
            static_cast<void>(SaveSettings(t.app));
            testing::internal::CaptureStderr();
            ShutDownCore(t.app);
            const std::string err = testing::internal::GetCapturedStderr();

            EXPECT_EQ(DescribeNode(name), before);
            EXPECT_EQ(DescribeNode("pipe"), pipe_before);
            EXPECT_EQ(t.app.s.TerminalText.count("ERROR"), 1);  // no append errors on top
            EXPECT_NE(err.find(std::string("velko: ") + file +
                               " not saved: it could not be "
                               "read at start-up (" +
                               u.why + ")"),
                      std::string::npos)
                << err;
            // Told once: the failed shutdown save of a file left alone adds no line.
            EXPECT_EQ(err.find(std::string("velko: ") + file),
                      err.rfind(std::string("velko: ") + file))
                << err;
            chmod(file, 0600);  // so that the folder can be cleaned up as any user
        }
    }
}

TEST(UnreadableFiles, TheOthersAreStillSavedAndAMissingFileIsNoError) {
    TestApp t;
    ASSERT_TRUE(mkfifo("velkobuff.tpx", 0600) == 0);
    StartUpCore(t.app);
    EXPECT_FALSE(t.app.s.TerminalText.contains("velko.tpx"));
    EXPECT_FALSE(t.app.s.TerminalText.contains("velko_fifo.tpx"));
    t.app.s.CommandHistory = {"AT"};
    t.app.s.com = 7;
    testing::internal::CaptureStderr();
    ShutDownCore(t.app);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "velko: velkobuff.tpx not saved: it could not be read at start-up "
              "(not a regular file)\n");
    EXPECT_NE(DescribeNode("velko.tpx").find("com      = 7"), std::string::npos);
    EXPECT_EQ(DescribeNode("velko_fifo.tpx"), "file 600 AT\r\n");
    EXPECT_EQ(DescribeNode("velkobuff.tpx"), "fifo 600");
}

TEST(ShutdownSaves, AFileThatCannotBeWrittenIsToldOnStderrOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // put where these files go, after the start
        std::string told;
    };
    const Case cases[] = {
        {"settings", {"velko.tpx"}, "velko: velko.tpx not saved: not a regular file\n"},
        {"buffer", {"velkobuff.tpx"}, "velko: velkobuff.tpx not saved: not a regular file\n"},
        {"both",
         {"velko.tpx", "velkobuff.tpx"},
         "velko: velko.tpx not saved: not a regular file\n"
         "velko: velkobuff.tpx not saved: not a regular file\n"},
        {"neither", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        StartUpCore(t.app);
        t.app.s.RxText = QStringLiteral("received\n");
        t.app.s.CommandHistory = {"AT"};
        for (const char* f : c.folders) ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(f)));
        testing::internal::CaptureStderr();
        ShutDownCore(t.app);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        // The rest is saved all the same.
        EXPECT_EQ(DescribeNode("velko_fifo.tpx"), "file 600 AT\r\n");
        for (const char* f : {"velko.tpx", "velkobuff.tpx"}) {
            const bool folder = std::find(c.folders.begin(), c.folders.end(),
                                          std::string_view(f)) != c.folders.end();
            EXPECT_EQ(DescribeNode(f).rfind("file ", 0) == 0, !folder) << f;
        }
    }
}

}  // namespace
}  // namespace velko
