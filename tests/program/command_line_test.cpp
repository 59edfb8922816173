// SPDX-License-Identifier: GPL-3.0-or-later
// The velko program started as a user starts it: usage errors, --help and
// --version, without a display and without touching the folder it runs in.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/settings.h"
#include "cli/cli_texts.h"
#include "platform/os_error.h"
#include "support/pty_pair.h"
#include "support/velko_process.h"

// Runs the built program as a child process in a temporary folder and compares its exit status,
// both outputs and the folder's entries with what is expected. Status 2 is expected for a command
// line that is turned down, 1 for work that fails later or a window that cannot come up, 0 for
// help and version. Most expected texts come from the program's own text functions, so a test
// checks which message appears and where, not its wording. Tests that must get past the port
// checks use a pseudo-terminal as the serial line. Each test builds its own folder, so none
// depends on another.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko {
namespace {

// A failed ASSERT here returns from this helper only; the calling test is marked failed but goes
// on. The file is flushed and closed when f goes out of scope, so a child started afterwards reads
// the whole text.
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
    // A lone end-of-file record. The file has to exist, or the rows about ports would stop at
    // "file not found".
    WriteFile(dir.filePath("fw.hex"), ":00000001FF\r\n");
    // A directory with a file's name, for the rows that expect "not a regular file" in both
    // directions.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.hex"));
    const QString rate_error = QString("--baud 12 is not a rate from %1 to %2")
                                   .arg(QString::number(kMinBaud), QString::number(kMaxBaud));
    // Several rows hold two faults and so fix which one is told. With --baud 12 and /dev/null the
    // rate is named, not the port; with missing.hex or folder.hex and /dev/null the file is named,
    // not the port.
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
        // Character devices and terminals, but no line to a board: not even opened.
        {{"--flash", "fw.hex", "--port", "/dev/null"}, "not a serial device: /dev/null"},
        {{"--read", "out.hex", "--port", "/dev/tty"}, "not a serial device: /dev/tty"},
        {{"--flash", "fw.hex", "--port", "tty"}, "not a serial device: tty (/dev/tty)"},
        {{"--flash", "folder.hex", "--port", "/dev/null"}, "not a regular file: folder.hex"},
        {{"--read", "folder.hex", "--port", "/dev/null"}, "not a regular file: folder.hex"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The child runs inside the temporary folder, so relative names such as fw.hex resolve
        // there.
        const ProgramRun run = RunProgram(c.args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, UsageErrorText(c.error));
        EXPECT_EQ(run.out, "");
        // The --read rows must not leave an out.hex behind, nor any row a lock file. The rows
        // share the folder, so a stray file would also fail the rows after it.
        EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"folder.hex", "fw.hex"}));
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
    // The version line gets its line end here, while the help text is compared as it is and so
    // must bring its own.
    EXPECT_EQ(version.out, VersionLine() + "\n");
    // Checked once after both runs: a file left by either would show.
    EXPECT_TRUE(FolderEntries(dir.path()).isEmpty());
}

// Without a display the toolkit would abort (and leave the folder locked behind it): the
// window says what it needs and where the command line is, before it touches any folder.
TEST(CommandLine, TheWindowWithoutADisplaySaysSoOnOneLineAndTouchesNoFolder) {
    QTemporaryDir home;
    QProcessEnvironment env = WithoutDisplay();
    // Both variables point into the temporary folder, so a data folder created by the --desktop
    // run would appear in the entries checked below.
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    // A separate copy: the variables set to empty below stay unset in env, and the two situations
    // are tested apart.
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
        // The comparison above would also pass if the message itself held a line break; this count
        // rules that out.
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(FolderEntries(home.path()).isEmpty())
            << FolderEntries(home.path()).join(' ').toStdString();
    }
}

TEST(CommandLine, APortThatDoesNotOpenIsAFailureToldOnBothOutputsByTheNameGiven) {
    QTemporaryDir dir;
    // One data byte 00 at address 0000, then the end record. The checksum FF brings the record's
    // byte sum 01 to zero modulo 256, so the file is valid and the failure can only come from the
    // port.
    WriteFile(dir.filePath("fw.hex"), ":0100000000FF\r\n:00000001FF\r\n");
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Another program holds the line, as a modem manager probing a new board does.
    const int held = open(pty.slave_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file description, so the child's own open of the line does not
    // share it. LOCK_NB makes a lock that cannot be had fail the test instead of blocking it.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const ProgramRun run = RunProgram({"--flash", "fw.hex", "--port", pty.slave_path}, dir.path());
    // Released only after the run has ended; closing earlier would let the program open the line.
    close(held);
    EXPECT_EQ(run.status, 1);
    // No --baud was given, so the message must show 115200 as the rate. The error is expected as
    // EBUSY, with its system text and the hint for it.
    const QString told =
        "ERROR: " + pty.slave_path + " @ 115200 failed to open! (WinErr=" + QString::number(EBUSY) +
        ": " + QString::fromLocal8Bit(strerror(EBUSY)) + ")\n" + OsErrorHint(EBUSY) + "\n";
    EXPECT_EQ(run.out, told);
    EXPECT_EQ(run.err, told);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"fw.hex"});
}

TEST(CommandLine, AHexFileWhoseContentIsRefusedIsAFailureNotAUsageError) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("text.hex"), "no record here\r\n");
    PtyPair pty;  // a line that opens; nothing answers on it, nor needs to
    ASSERT_TRUE(pty.ok());
    const ProgramRun run =
        RunProgram({"--flash", "text.hex", "--port", pty.slave_path}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("ERROR: HEX parse failed!")) << run.err.toStdString();
    // Together with the next check this fixes the order: the port was opened, then the file was
    // refused, and no DTR reset was announced in between.
    EXPECT_FALSE(run.out.contains("Flash: DTR reset...")) << "the board was reset";
    EXPECT_TRUE(run.out.contains("Flash: Port OK = " + pty.slave_path)) << run.out.toStdString();
}

// In the child before velko starts: the rights of nobody, for a test run as
// root, whom permission bits do not stop. Anyone else keeps their own.
void DropRoot() {
    constexpr gid_t kNogroup = 65534;
    constexpr uid_t kNobody = 65534;
    if (geteuid() != 0) return;
    // The order matters: after setuid the process has no right left to change its groups. A failed
    // step ends the child with 127, which no test expects, so the program never runs with root's
    // rights by accident. _exit skips the exit handlers inherited from the test process.
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(127);
}

TEST(CommandLine, ReadRefusesAFileItCouldNotWriteBeforeThePortIsOpened) {
    QTemporaryDir dir;
    // QTemporaryDir creates its folder for the owner alone; a child running as nobody could not
    // even enter it.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QDir top(dir.path());
    ASSERT_TRUE(top.mkdir("locked") && top.mkdir("open"));
    // No write bit for anyone, the owner included, so the refusal also happens when the test is
    // not run as root.
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("open")).constData(), 0777), 0);
    WriteFile(dir.filePath("open/kept.hex"), ":00000001FF\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("open/kept.hex")).constData(), 0444), 0);
    // The target is relative to the link's own folder and does not exist yet, so the program has
    // to follow the link to find the folder that matters.
    ASSERT_TRUE(QFile::link("../locked/new.hex", dir.filePath("open/link.hex")));
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Lets nobody open the line too, so missing rights on the port cannot be the cause of a
    // refusal.
    ASSERT_EQ(chmod(QFile::encodeName(pty.slave_path).constData(), 0666), 0);

    // Run as root, the build may lie where nobody cannot reach (root's home): nobody
    // starts a copy from the test's own folder.
    // So does a sanitizer's suppressions file the build's tests name.
    QString program;
    QProcessEnvironment env = WithoutDisplay();
    if (geteuid() == 0) {
        program = dir.filePath("velko");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELKO_EXE), program));
        ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0755), 0);
        for (const QString& name : {QStringLiteral("TSAN_OPTIONS"), QStringLiteral("ASAN_OPTIONS"),
                                    QStringLiteral("UBSAN_OPTIONS")}) {
            // Options are separated by colons. For example "a=1:suppressions=/x/s" keeps its first
            // part, and the second is pointed at the copy in the test folder.
            QStringList options = env.value(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
            for (QString& option : options) {
                if (!option.startsWith(QLatin1String("suppressions="))) continue;
                // Named after the variable, so the copies for the three sanitizers do not collide;
                // QFile::copy refuses to overwrite an existing file.
                const QString copy = dir.filePath(name + QLatin1String(".supp"));
                // 13 is the length of "suppressions=", so mid leaves the bare path.
                ASSERT_TRUE(QFile::copy(option.mid(13), copy)) << option.toStdString();
                ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), 0644), 0);
                option = QLatin1String("suppressions=") + copy;
            }
            // A variable that is unset or empty stays as it was.
            if (!options.isEmpty()) env.insert(name, options.join(QLatin1Char(':')));
        }
    }

    const QString denied = QString::fromLocal8Bit(strerror(EACCES));
    const UsageCase cases[] = {
        {{"--read", "locked/new.hex"}, "folder not writable for locked/new.hex (" + denied + ")"},
        // The rename needs the folder alone: the file would be replaced without a word.
        {{"--read", "open/kept.hex"}, "file not writable: open/kept.hex (" + denied + ")"},
        // A link stays: the file goes where it ends.
        {{"--read", "open/link.hex"}, "folder not writable for open/link.hex (" + denied + ")"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // DropRoot is passed along to run in the child, so the test process keeps its rights for
        // the checks and the cleanup.
        const ProgramRun run = RunProgram(c.args + QStringList{"--port", pty.slave_path},
                                          dir.path(), env, 60000, DropRoot, program);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, UsageErrorText(c.error));
        EXPECT_EQ(run.out, "");
    }
    // Shows that neither the direct name nor the link led to a file being created here.
    EXPECT_TRUE(QDir(dir.filePath("locked")).isEmpty());
    QFile kept(dir.filePath("open/kept.hex"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing the content catches a replacement by rename, which the file's own read-only mode
    // would not stop.
    EXPECT_EQ(kept.readAll(), ":00000001FF\r\n");
}

}  // namespace
}  // namespace velko
