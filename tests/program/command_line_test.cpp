// SPDX-License-Identifier: GPL-3.0-or-later
// The velko program started as a user starts it: usage errors, --help and
// --version, without a display and without touching the folder it runs in.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/settings.h"
#include "cli/cli_texts.h"
#include "support/velko_process.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {
namespace {

void WriteFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

struct UsageCase {
    QStringList args;
    QString error;  // what follows "velko: "
};

TEST(CommandLine, EveryUsageErrorExitsTwoWithOneLineAndTheUsage) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("fw.hex"), ":00000001FF\r\n");
    const QString rate_error = QString("--baud 12 is not a rate from %1 to %2")
                                   .arg(QString::number(kMinBaud), QString::number(kMaxBaud));
    const UsageCase cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"stray"}, "unexpected argument stray"},
        {{"--flash"}, "--flash needs a FILE"},
        {{"--flash", "fw.hex"}, "--flash needs --port PORT"},
        {{"--read", "out.hex", "--port"}, "--port needs a PORT"},
        {{"--flash", "fw.hex", "--port", "/dev/null", "--baud", "12"}, rate_error},
        {{"--verify"}, "--verify only goes with --flash"},
        {{"--read", "out.hex", "--port", "/dev/null", "--verify"},
         "--verify only goes with --flash"},
        {{"--flash", "fw.hex", "--read", "out.hex", "--port", "/dev/null"},
         "--flash and --read cannot be used together"},
        {{"--help", "--port", "/dev/null"}, "--port only goes with --flash or --read"},
        {{"--flash", "missing.hex", "--port", "/dev/null"}, "file not found: missing.hex"},
        {{"--read", "no/such/folder/out.hex", "--port", "/dev/null"},
         "folder not found for no/such/folder/out.hex"},
        {{"--flash", "fw.hex", "--port", "/no/such/tty"}, "port not found: /no/such/tty"},
        {{"--flash", "fw.hex", "--port", "COM200"},
         "no device for COM200 (add a port200 line to velko.tpx)"},
        {{"--read", "out.hex", "--port", dir.filePath("fw.hex")},
         "not a serial device: " + dir.filePath("fw.hex")},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun run = RunProgram(c.args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, UsageErrorText(c.error));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"fw.hex"});
    }
}

TEST(CommandLine, HelpAndVersionPrintAndExitZeroWithoutADisplay) {
    QTemporaryDir dir;
    const ProgramRun help = RunProgram({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, HelpText());
    EXPECT_EQ(help.err, "");
    const ProgramRun version = RunProgram({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, VersionLine() + "\n");
    EXPECT_TRUE(FolderEntries(dir.path()).isEmpty());
}

// Without a display the toolkit would abort (and leave the folder locked behind it): the
// window says what it needs and where the command line is, before it touches any folder.
TEST(CommandLine, TheWindowWithoutADisplaySaysSoOnOneLineAndTouchesNoFolder) {
    QTemporaryDir home;
    QProcessEnvironment env = WithoutDisplay();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcessEnvironment empty_display = env;
    empty_display.insert("DISPLAY", "");
    empty_display.insert("WAYLAND_DISPLAY", "");
    const struct {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
    } cases[] = {
        {"from a shell", {}, env},
        {"from the desktop entry", {"--desktop"}, env},
        {"empty display variables", {}, empty_display},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.args, home.path(), c.env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, NoDisplayMessage() + "\n");
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(FolderEntries(home.path()).isEmpty())
            << FolderEntries(home.path()).join(' ').toStdString();
    }
}

TEST(CommandLine, APortThatDoesNotOpenIsAFailureNotAUsageError) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("fw.hex"), ":0100000000FF\r\n:00000001FF\r\n");
    // A character device, but no serial line: it cannot take a rate.
    const ProgramRun run = RunProgram({"--flash", "fw.hex", "--port", "/dev/null"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("failed to open!")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("failed to open!")) << run.err.toStdString();
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"fw.hex"});
}

}  // namespace
}  // namespace velko
