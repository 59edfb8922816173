// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/flash_read.h"

#include <gtest/gtest.h>

#include <QDir>

#include "flash/hex_records.h"
#include "flash/hex_writer.h"
#include "flash_rig.h"

namespace velko {
namespace {

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// What the file at 'path' loads back to, as the upload's loader reads it.
Bytes Loaded(const QString& path) {
    const QByteArray text = FileText(path);
    return BuildFlashImage(
               std::span(reinterpret_cast<const uint8_t*>(text.data()), size_t(text.size())), 128)
        .image;
}

struct ReadRig : FlashRig {
    // The board's flash: a program in pages 0 to 2, one byte in page 9 that
    // is not 0xFF, the rest erased.
    Bytes flash = [] {
        Bytes f(32768, 0xFF);
        const Bytes program = Noise(3 * 128 - 5, 11);
        std::copy(program.begin(), program.end(), f.begin());
        f[9 * 128 + 77] = 0x00;
        return f;
    }();
    ReadRig() {
        for (int64_t p = 0; p < 10; ++p)
            board.pages[p * 64] = Bytes(flash.begin() + p * 128, flash.begin() + (p + 1) * 128);
    }
    QString Path(const QString& name = "backup.hex") const { return dir.filePath(name); }
};

TEST(FlashRead, ReadsTheWholeFlashIntoAHexFileThatLoadsBackToIt) {
    ReadRig r;
    const QString path = r.Path();
    const ReadReport rep = RunReadProcedure(r.app, path);
    EXPECT_EQ(rep.exit, ReadExit::all_ok);
    EXPECT_EQ(rep.pages, 256);
    EXPECT_EQ(rep.pages_read, 256);
    // Up to the end of page 9; the erased pages above it are left out.
    EXPECT_EQ(rep.saved_bytes, 10 * 128);
    EXPECT_EQ(FileText(path), FlashHexText(r.flash, 128));
    const Bytes back = Loaded(path);
    EXPECT_TRUE(back == Bytes(r.flash.begin(), r.flash.begin() + 10 * 128));

    // Every page once, in order, at its word address.
    std::vector<int64_t> loads;
    for (size_t i = 0; i + 1 < r.board.commands.size(); ++i)
        if (r.board.commands[i][0] == 0x55 && r.board.commands[i + 1][0] == 0x74)
            loads.push_back(r.board.commands[i][1] | r.board.commands[i][2] << 8);
    ASSERT_EQ(loads.size(), 256u);
    for (int64_t p = 0; p < 256; ++p) ASSERT_EQ(loads[size_t(p)], p * 64) << p;
    EXPECT_EQ(r.Count(0x64), 0) << "a read writes no page";

    ExpectSaidInOrder(
        r.Messages(),
        {"=== Flash: Read start ===", "Flash: Port OK = COM5", "Flash: Timers stopped",
         "Flash: DTR reset...", "Flash: Sync OK", "Flash: SetDevice OK",
         "Flash: Programming mode active", "STK: ATmega328P, 32768 bytes flash, 128-byte pages",
         "Flash: Reading 32768 bytes, 256 pages (PageSize=128)", "Flash: Read page 0 / 256",
         "Flash: Read page 248 / 256", "STK: LeaveProgMode...",
         "Flash: read 1280 bytes into " + path});
    EXPECT_EQ(r.Messages().last(), "Flash: read 1280 bytes into " + path);
    EXPECT_EQ(r.ErrorBeeps(), 0);
    EXPECT_TRUE(r.TimersRunning());
    EXPECT_TRUE(r.ShowsOpen());

    // The view saw every page done, then the end of the loop.
    ASSERT_EQ(r.view.progress.size(), 256u);
    EXPECT_EQ(r.view.progress.front().done, 1);
    EXPECT_EQ(r.view.progress.back().done, 256);
    EXPECT_EQ(r.view.progress.back().percent, 100);
    const auto& calls = r.view.calls;
    EXPECT_GE(std::find(calls.begin(), calls.end(), "progress over"),
              std::find(calls.rbegin(), calls.rend(), "progress").base());
}

TEST(FlashRead, TheChipThatAnswersSetsHowMuchIsReadAndInWhichPages) {
    struct Case {
        Bytes sig;
        int64_t pagesize;  // the setting
        int64_t bytes, block;
    };
    const Case cases[] = {
        {{0x1E, 0x94, 0x06}, 128, 16384, 128},  // ATmega168
        {{0x1E, 0x95, 0x0F}, 128, 32768, 128},  // ATmega328P
        {{0x1E, 0x95, 0x0F}, 256, 32768, 128},  // the chip's pages over the setting
        // Not in the table: what SET_DEVICE announced, in pages of the setting
        // when an upload would take it.
        {{0x1E, 0x98, 0x01}, 128, 32768, 128},
        {{0x1E, 0x98, 0x01}, 256, 32768, 256},
        {{0x1E, 0x98, 0x01}, 100, 32768, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pagesize);
        ReadRig r;
        r.board.signature = c.sig;
        r.app.s.pagesize = c.pagesize;
        const ReadReport rep = RunReadProcedure(r.app, r.Path());
        EXPECT_EQ(rep.exit, ReadExit::all_ok) << c.bytes;
        EXPECT_EQ(int64_t(rep.flash.size()), c.bytes);
        EXPECT_EQ(r.Count(0x74), c.bytes / c.block);
        // The scripted board keeps pages of 128 bytes only.
        if (c.block == 128) {
            EXPECT_TRUE(Bytes(rep.flash.begin(), rep.flash.begin() + 1280) ==
                        Bytes(r.flash.begin(), r.flash.begin() + 1280));
        }
    }
}

TEST(FlashRead, TheBootloaderStaysOutOfTheFileSoTheBackupCanGoBack) {
    struct Case {
        const char* name;
        Bytes sig;
        int64_t boot;        // where the board's bootloader starts
        int64_t code_bytes;  // how much of the boot section its code fills
    };
    const Case cases[] = {
        {"ATmega328P", {0x1E, 0x95, 0x0F}, 0x7E00, 500},
        {"ATmega168", {0x1E, 0x94, 0x06}, 0x3E00, 500},
        {"unknown: below the announced flash", {0x1E, 0x98, 0x01}, 0x7E00, 500},
        // The older 2 KiB bootloader: 0x7800 to 0x7DC7, the last 512 bytes erased.
        {"ATmega328P, the older bootloader", {0x1E, 0x95, 0x0F}, 0x7800, 0x5C8},
        {"ATmega168, the older bootloader", {0x1E, 0x94, 0x06}, 0x3800, 0x5C8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRig r;
        r.board.signature = c.sig;
        // The bootloader's code and the last page below it.
        const Bytes bootloader = Noise(size_t(c.code_bytes), 3), top = Noise(128, 5);
        for (int64_t at = 0; at < c.code_bytes; at += 128) {
            const auto from = bootloader.begin() + at;
            r.board.pages[(c.boot + at) / 2] =
                Bytes(from, from + std::min<int64_t>(128, c.code_bytes - at));
        }
        r.board.pages[(c.boot - 128) / 2] = top;
        const QString path = r.Path();
        const ReadReport rep = RunReadProcedure(r.app, path);
        ASSERT_EQ(rep.exit, ReadExit::all_ok);
        EXPECT_TRUE(Bytes(rep.flash.begin() + c.boot, rep.flash.begin() + c.boot + c.code_bytes) ==
                    bootloader)
            << "the boot section is read all the same";
        EXPECT_EQ(rep.saved_bytes, c.boot);
        const Bytes back = Loaded(path);
        ASSERT_EQ(int64_t(back.size()), c.boot);
        EXPECT_TRUE(Bytes(back.end() - 128, back.end()) == top);
        EXPECT_TRUE(Bytes(back.begin(), back.begin() + 1280) ==
                    Bytes(r.flash.begin(), r.flash.begin() + 1280));
        const QString boot = QString::number(c.boot, 16).toUpper();
        ExpectSaidInOrder(
            r.Messages(),
            {"Flash: bootloader at $" + boot + " not saved: an upload cannot write it back",
             "Flash: read " + QString::number(c.boot) + " bytes into " + path});
    }
}

TEST(FlashRead, AFlashThatIsAllErasedGivesAFileWithTheEndRecordOnly) {
    FlashRig r;
    const QString path = r.dir.filePath("empty.hex");
    EXPECT_EQ(RunReadProcedure(r.app, path).exit, ReadExit::all_ok);
    EXPECT_EQ(FileText(path), ":00000001FF\r\n");
    EXPECT_EQ(r.Messages().last(), "Flash: read 0 bytes into " + path);
}

struct ReadExitCase {
    const char* name;
    std::function<void(ReadRig&, QString& path)> setup;
    ReadExit exit;
    QString message;
    bool reaches_board;  // the reset and the sync ran
    bool leave;          // LEAVE_PROGMODE sent
};

TEST(FlashRead, EachWayOutLeavesTheFileAloneAndTheTerminalRunning) {
    const ReadExitCase cases[] = {
        {"no open port",
         [](ReadRig& r, QString&) {
             r.port.close();
             r.app.serial_n = r.app.s.open_port = 0;
         },
         ReadExit::no_port, "ERROR: Port not open!", false, false},
        {"one of Velko's own files", [](ReadRig& r, QString& path) { path = r.Path("velko.tpx"); },
         ReadExit::bad_path, "ERROR: Could not write %1: this is one of Velko's own files", false,
         false},
        {"a folder that is not there",
         [](ReadRig& r, QString& path) { path = r.Path("no/such/backup.hex"); }, ReadExit::bad_path,
         "ERROR: Could not write %1: no such folder", false, false},
        {"a folder in the file's place", [](ReadRig& r, QString& path) { path = r.dir.path(); },
         ReadExit::bad_path, "ERROR: Could not write %1: not a regular file", false, false},
        {"no sync", [](ReadRig& r, QString&) { r.board.silent = true; }, ReadExit::no_sync,
         "ERROR: No sync! DTR wired? BL baud=115200 correct?", true, false},
        {"SET_DEVICE refused",
         [](ReadRig& r, QString&) { r.board.scripted[0x42].push_back(kBadReply); },
         ReadExit::set_device_failed, "ERROR: SET_DEVICE failed!", true, true},
        {"ENTER_PROGMODE refused",
         [](ReadRig& r, QString&) { r.board.scripted[0x50].push_back(kBadReply); },
         ReadExit::enter_progmode_failed, "ERROR: ENTER_PROGMODE failed!", true, true},
        {"the bootloader answers only a later request after each reset",
         [](ReadRig& r, QString&) {
             auto inner = r.port.on_dtr;
             r.port.on_dtr = [&r, inner](FakeSerialPort& p, bool on) {
                 inner(p, on);
                 r.board.ignore_syncs = 1;
             };
         },
         ReadExit::unclean_sync, "ERROR: No clean sync!", true, false},
        {"a page not sent", [](ReadRig& r, QString&) { r.AnswerNth(0x74, 5, kBadReply); },
         ReadExit::page_failed, "ERROR: READ_PAGE page 5", true, true},
        {"a page address refused",
         [](ReadRig& r, QString&) { r.AnswerNth(stk::kLoadAddress, 5, kBadReply); },
         ReadExit::page_failed, "ERROR: LOAD_ADDRESS page 5 (read)", true, true},
        {"the folder goes away before the file is written",
         [](ReadRig& r, QString& path) {
             ASSERT_TRUE(QDir(r.dir.path()).mkdir("sub"));
             path = r.Path("sub/backup.hex");
             auto inner = r.port.on_write;
             r.port.on_write = [&r, inner](FakeSerialPort& p, std::span<const uint8_t> b) {
                 if (!b.empty() && b[0] == 0x51) QDir(r.Path("sub")).removeRecursively();
                 inner(p, b);
             };
         },
         ReadExit::write_failed, "ERROR: Could not write %1: ", true, true},
    };
    for (const ReadExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRig r;
        QString path = r.Path();
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier backup\r\n");
        }
        c.setup(r, path);
        const QByteArray before = FileText(path);
        const ReadReport rep = RunReadProcedure(r.app, path);
        EXPECT_EQ(rep.exit, c.exit);
        const QString message = c.message.contains("%1") ? c.message.arg(path) : c.message;
        EXPECT_FALSE(r.MessagesStartingWith(message).isEmpty())
            << r.Messages().join('\n').toStdString();
        EXPECT_GE(r.ErrorBeeps(), 1);
        EXPECT_EQ(FileText(path), before) << "the file was touched";
        EXPECT_FALSE(r.Messages().join('\n').contains("Flash: read "));
        EXPECT_EQ(r.board.resets > 0, c.reaches_board);
        EXPECT_EQ(r.Count(0x51) > 0, c.leave);
        // The terminal goes on: timers as before, the port as it was.
        EXPECT_TRUE(r.TimersRunning());
        EXPECT_EQ(r.app.s.open_port != 0, c.exit != ReadExit::no_port);
    }
}

TEST(FlashRead, ABoardUnpluggedMidwayEndsTheReadAtOnceAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        uint8_t cmd;  // the board goes away once it has this command
        int index;
        int64_t pages_read;
        QString stopped;
    };
    const Case cases[] = {
        {"during the sync", stk::kGetSync, 0, 0, "before the first page!"},
        {"at the signature", stk::kReadSign, 0, 0, "before the first page!"},
        {"while page 3 is read", stk::kReadPage, 3, 3, "after 3 of 256 pages!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRig r;
        const QString path = r.Path();
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier backup\r\n");
        }
        OnCommand(r, c.cmd, c.index, [&r](FakeSerialPort& p) {
            p.hang_up();
            r.board.silent = true;
        });
        const ReadReport rep = RunReadProcedure(r.app, path);
        EXPECT_EQ(rep.exit, ReadExit::port_lost);
        EXPECT_EQ(rep.pages_read, c.pages_read);
        const QStringList m = r.Messages();
        ExpectSaidInOrder(m,
                          {"WARNING: COM5 lost (USB disconnected) - port closed.",
                           "ERROR: Port lost, read stopped " + c.stopped, "=== Flash: FAILED ==="});
        EXPECT_EQ(m.last(), "=== Flash: FAILED ===");
        EXPECT_EQ(r.ErrorBeeps(), 1);
        EXPECT_EQ(r.Count(stk::kLeaveProgMode), 0);
        EXPECT_EQ(r.app.s.open_port, 0);
        EXPECT_EQ(FileText(path), "earlier backup\r\n");
        EXPECT_TRUE(r.TimersRunning());
    }
}

TEST(FlashRead, ABootloaderRateOtherThanTheTerminalsIsUsedAndLeft) {
    ReadRig r;
    r.app.s.blbaud = 57600;
    EXPECT_EQ(RunReadProcedure(r.app, r.Path()).exit, ReadExit::all_ok);
    ExpectSaidInOrder(r.Messages(), {"Flash: Switching to BL baud 57600", "Flash: Sync OK",
                                     "Flash: Back to terminal baud 115200"});
    EXPECT_EQ(r.port.baud, 115200);
}

TEST(FlashRead, TheMenuItemAsksWhereToSaveOnlyWithAPortOpen) {
    ReadRig r;
    r.ask.file_answers << r.Path();
    ReadFlashToFile(r.app);
    EXPECT_EQ(r.ask.asked_files.size(), 1);
    EXPECT_TRUE(r.ask.asked_files.value(0).startsWith("save|Save flash as|"))
        << r.ask.asked_files.value(0).toStdString();
    EXPECT_TRUE(r.ask.asked_files.value(0).endsWith("_flash.hex|Intel HEX|*.hex|All|*.*"));
    EXPECT_EQ(r.Messages().last(), "Flash: read 1280 bytes into " + r.Path());

    r.ask.file_answers << QString();  // cancelled: nothing happens
    const QString before = r.app.s.TerminalText;
    ReadFlashToFile(r.app);
    EXPECT_EQ(r.app.s.TerminalText, before);

    r.port.close();
    r.app.serial_n = r.app.s.open_port = 0;
    r.ask.asked_files.clear();
    ReadFlashToFile(r.app);
    EXPECT_TRUE(r.ask.asked_files.isEmpty());
    EXPECT_EQ(r.Messages().last(), "ERROR: Port not open!");
}

TEST(FlashRead, TheDefaultNameIsTheTimeAndFlash) {
    EXPECT_EQ(DefaultFlashFileName(LocalTime{2026, 3, 4, 9, 5, 7, 0}), "20260304090507_flash.hex");
}

}  // namespace
}  // namespace velko
