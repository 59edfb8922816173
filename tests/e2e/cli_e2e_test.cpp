// SPDX-License-Identifier: GPL-3.0-or-later
// The velko program's command line against the virtual Nano in real time:
// the real program as a process, no display, the board on its pseudo-terminal.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "board_process.h"
#include "flash/hex_records.h"
#include "flash/hex_text.h"
#include "support/pty_pair.h"
#include "support/velko_process.h"
#include "velko_board_paths.h"
#include "velko_e2e_paths.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velko::e2e {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kDumpWaitMs = 5000;

Bytes FileBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

Bytes Prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}

// The virtual board in a folder of its own, and a working folder for velko.
struct BoardAndFolder {
    QTemporaryDir work, board_dir;
    board::test::BoardProcess board;
    QString dump = board_dir.filePath("flash.bin");

    bool Start(const char* app_hex, std::string& error) {
        return board.start(
            {VELKO_BOARD_EXE, "--app", app_hex, "--dump", dump.toStdString(), "--report-resets"},
            error);
    }
    QString Pty() const { return QString::fromStdString(board.pty()); }
    Bytes Flash() { return board.dump(kDumpWaitMs) ? FileBytes(dump) : Bytes{}; }
    // A settings file as the window would leave it, with the board on COM 9.
    QByteArray WriteSettings() {
        const QByteArray text = "com = 9\r\nblbaud = 115200\r\nport9 = " + Pty().toUtf8() + "\r\n";
        QFile f(work.filePath("velko.tpx"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return text;
    }
};

// velko as a script runs it, with the board's cable (its modem lines) preloaded.
ProgramRun RunOnBoard(const QStringList& args, const QString& folder) {
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELKO_CABLE_PRELOAD));
    return RunProgram(args, folder, env);
}

// Every line on standard error is one of standard output's lines too.
void ExpectErrorsAmongTheLines(const ProgramRun& run) {
    const QStringList lines = run.out.split('\n');
    for (const QString& e : run.err.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(lines.contains(e)) << e.toStdString();
}

TEST(CommandLineOnBoard, FlashWithVerifyLandsTheWholeImageAndWritesNoFile) {
    BoardAndFolder b;
    std::string error;
    ASSERT_TRUE(b.Start(VELKO_DEMO_HEX, error)) << error;
    const QByteArray settings = b.WriteSettings();
    const Bytes image = FileBytes(VELKO_E2E_IMAGE_BIN);
    ASSERT_EQ(image.size(), 30720u);

    const ProgramRun run =
        RunOnBoard({"--flash", VELKO_E2E_IMAGE_HEX, "--port", "com9", "--verify"}, b.work.path());
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("COM9 @ 115200 baud open OK"));
    EXPECT_TRUE(lines.contains("Flash: 30720 bytes, 240 pages (PageSize=128)"));
    EXPECT_TRUE(lines.contains("Flash: Page 232 / 240"));
    EXPECT_TRUE(lines.contains("Flash: Verify OK"));
    EXPECT_TRUE(lines.contains("=== Flash: ALL 240 PAGES OK ==="));
    // Opening the port resets the board and the reset pulse does once more;
    // the bootloader answers the first sync request.
    EXPECT_EQ(b.board.resets(), (std::vector<std::string>{"port opened", "DTR raised"}));
    EXPECT_TRUE(lines.contains("STK: GetSync attempt 1"));
    EXPECT_FALSE(lines.contains("STK: GetSync attempt 2"));
    EXPECT_FALSE(run.out.contains("STK sync error"));
    // The time of the pages with their read-back, which takes about as long again.
    const QStringList summary = lines.filter(QRegularExpression("^Flash: 30720 bytes in "));
    ASSERT_EQ(summary.size(), 1) << run.out.toStdString();
    EXPECT_TRUE(
        QRegularExpression("^Flash: 30720 bytes in \\d+\\.\\d s with the read-back, \\d+ bytes/s$")
            .match(summary[0])
            .hasMatch())
        << summary[0].toStdString();
    EXPECT_FALSE(run.out.contains("[SYS]"));
    // Standard output is no terminal here: no progress line, no carriage return.
    EXPECT_FALSE(run.out.contains('\r'));
    ExpectErrorsAmongTheLines(run);

    EXPECT_TRUE(Prefix(b.Flash(), image.size()) == image) << "flash differs from the image";
    EXPECT_EQ(FolderEntries(b.work.path()), QStringList{"velko.tpx"});
    EXPECT_EQ(FileText(b.work.filePath("velko.tpx")), settings);
}

TEST(CommandLineOnBoard, ARefusedImageExitsOneAndLeavesTheBoardAsItWas) {
    BoardAndFolder b;
    std::string error;
    ASSERT_TRUE(b.Start(VELKO_DEMO_HEX, error)) << error;
    const Bytes before = b.Flash();
    ASSERT_EQ(before.size(), 32768u);
    // The demo with one record in the bootloader's last 512 bytes.
    std::ifstream in(VELKO_DEMO_HEX);
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind(":00000001", 0) != 0) text += line + "\n";
    text += Data(0x7E00, Bytes(16, 0)) + "\n" + kEnd + "\n";
    const QString hex = b.work.filePath("into_boot.hex");
    std::ofstream(hex.toStdString()) << text;

    const ProgramRun run = RunOnBoard({"--flash", hex, "--port", b.Pty()}, b.work.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.out.contains("Flash: DTR reset...")) << "the board was reset";
    EXPECT_EQ(b.board.resets(), std::vector<std::string>{"port opened"});
    EXPECT_FALSE(run.err.isEmpty());
    ExpectErrorsAmongTheLines(run);
    EXPECT_TRUE(b.Flash() == before);
}

TEST(CommandLineOnBoard, ReadGivesABackupThatLoadsAndUploadsBackToTheSameImage) {
    BoardAndFolder b;
    std::string error;
    ASSERT_TRUE(b.Start(VELKO_E2E_IMAGE_HEX, error)) << error;
    const QByteArray settings = b.WriteSettings();

    // The program's own files are never the one it writes.
    const ProgramRun own = RunOnBoard({"--read", "velko.tpx", "--port", "COM9"}, b.work.path());
    EXPECT_EQ(own.status, 1);
    EXPECT_TRUE(own.err.contains("ERROR: Could not write velko.tpx")) << own.err.toStdString();
    EXPECT_EQ(FileText(b.work.filePath("velko.tpx")), settings);

    // The umask of a desktop session; the backup is the user's alone all the same.
    const mode_t umask_before = umask(022);
    const ProgramRun run =
        RunOnBoard({"--read", "backup.hex", "--port", b.Pty(), "--baud", "115200"}, b.work.path());
    umask(umask_before);
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(QFileInfo(b.work.filePath("backup.hex")).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The port given by its path is called so, never by a made-up COM number.
    EXPECT_TRUE(lines.contains(b.Pty() + " @ 115200 baud open OK")) << run.out.toStdString();
    EXPECT_TRUE(lines.contains("Flash: Port OK = " + b.Pty()));
    EXPECT_FALSE(run.out.contains("COM"));
    // The whole flash is read; the file stops below the bootloader.
    EXPECT_TRUE(
        lines.contains("Flash: bootloader at $7E00 not saved: an upload cannot write it back"))
        << run.out.toStdString();
    EXPECT_TRUE(lines.contains("Flash: read 30720 bytes into backup.hex")) << run.out.toStdString();
    EXPECT_EQ(run.err, "");

    const QByteArray text = FileText(b.work.filePath("backup.hex"));
    const QList<QByteArray> records = text.split('\n');
    ASSERT_EQ(records.last(), "") << "the file ends with a line end";
    ASSERT_EQ(records.size(), 30720 / 16 + 2);
    for (qsizetype i = 0; i + 1 < records.size(); ++i) {
        ASSERT_TRUE(records[i].endsWith('\r')) << i;
        ASSERT_TRUE(records[i].startsWith(i + 2 < records.size() ? ":10" : ":00000001FF")) << i;
    }
    const auto bytes =
        std::span(reinterpret_cast<const uint8_t*>(text.data()), size_t(text.size()));
    const HexImageBuild loaded = BuildFlashImage(bytes, 128);
    const Bytes flash = b.Flash();
    ASSERT_EQ(flash.size(), 32768u);
    EXPECT_TRUE(loaded.image == Prefix(flash, 30720)) << "the file does not load back to the flash";
    EXPECT_TRUE(loaded.image == FileBytes(VELKO_E2E_IMAGE_BIN));

    // The backup goes back onto another board as it came off this one.
    BoardAndFolder other;
    ASSERT_TRUE(other.Start(VELKO_DEMO_HEX, error)) << error;
    const ProgramRun back =
        RunOnBoard({"--flash", b.work.filePath("backup.hex"), "--port", other.Pty(), "--verify"},
                   other.work.path());
    EXPECT_EQ(back.status, 0) << back.out.toStdString() << back.err.toStdString();
    EXPECT_TRUE(Prefix(other.Flash(), 30720) == loaded.image);
    QStringList files = FolderEntries(b.work.path());
    EXPECT_EQ(files, (QStringList{"backup.hex", "velko.tpx"}));
    EXPECT_EQ(FileText(b.work.filePath("velko.tpx")), settings);
}

// Runs velko in 'folder' with standard output on a terminal (the slave of a
// pseudo-terminal) and returns what reached it; 'status' gets the exit status.
std::string RunOnTerminal(const std::vector<std::string>& args, const QString& folder,
                          int& status) {
    PtyPair tty;
    status = -1;
    if (!tty.ok()) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(tty.slave_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        const int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || chdir(folder.toLocal8Bit().constData()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        setenv("LD_PRELOAD", VELKO_CABLE_PRELOAD, 1);
        std::vector<char*> argv{const_cast<char*>(VELKO_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELKO_EXE, argv.data());
        _exit(127);
    }
    std::string got;
    // Read on while it runs, or it would stop once the terminal's buffer is full.
    for (bool ended = false;;) {
        pollfd p{tty.master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            const ssize_t n = read(tty.master, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, size_t(n));
                continue;
            }
        }
        if (ended) break;
        int ws = 0;
        if (waitpid(child, &ws, WNOHANG) == child) {
            ended = true;
            status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        }
    }
    return got;
}

TEST(CommandLineOnBoard, OnATerminalOneProgressLineIsUpdatedInPlaceBetweenTheMessages) {
    BoardAndFolder b;
    std::string error;
    ASSERT_TRUE(b.Start(VELKO_DEMO_HEX, error)) << error;
    int status = -1;
    const std::string shown =
        RunOnTerminal({"--read", "t.hex", "--port", b.Pty().toStdString()}, b.work.path(), status);
    EXPECT_EQ(status, 0) << shown;
    // The terminal turns each line end into CR LF.
    EXPECT_NE(shown.find("\r100 %  256 / 256 pages  "), std::string::npos) << shown;
    // A message in the middle of the pages: the progress line wiped, the
    // message on a line of its own, the progress line drawn again below it.
    const std::string line = "Flash: Read page 128 / 256\r\n";
    const size_t message = shown.find(line);
    ASSERT_NE(message, std::string::npos) << shown;
    const size_t before = shown.rfind('\r', message - 1);
    EXPECT_EQ(shown.find_first_not_of(' ', before + 1), message) << "not wiped before the message";
    EXPECT_EQ(shown.compare(message + line.size(), 5, "\r50 %"), 0) << shown.substr(message, 60);
    // After the pages the lines stand alone again.
    const std::string tail =
        "\rSTK: LeaveProgMode...\r\n"
        "Flash: bootloader at $7E00 not saved: an upload cannot write it back\r\nFlash: read ";
    EXPECT_NE(shown.find(tail), std::string::npos) << shown.substr(shown.size() - 200);
}

}  // namespace
}  // namespace velko::e2e
