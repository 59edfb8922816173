// SPDX-License-Identifier: GPL-3.0-or-later
// The window's flash read against the virtual Nano: the Flash button's popup,
// the real save requester, the read, and the terminal going on afterwards.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <optional>

#include "../ui/drive_modal.h"
#include "board_rig.h"
#include "flash/flash_read.h"
#include "flash/hex_records.h"
#include "support/said_in_order.h"
#include "terminal/transmit.h"
#include "ui/controls.h"
#include "ui/window_asker.h"
#include "velko_board_paths.h"

namespace velko::e2e {
namespace {

constexpr int kGreetingMs = 15000;
constexpr int kAnswerMs = 5000;
const QString kDemoGreeting = QStringLiteral("Velko demo board ready");

struct WindowOnBoard : VelkoOnBoard {
    WindowAsker real{window, QFileDialog::DontUseNativeDialog};
    WindowOnBoard() { app.p.ask = &real; }
};

std::vector<uint8_t> Loaded(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = f.readAll();
    return BuildFlashImage(
               std::span(reinterpret_cast<const uint8_t*>(text.data()), size_t(text.size())), 128)
        .image;
}

TEST(ReadFlashWindow, ThePopupOnFlashSavesTheBoardsFlashAndTheTerminalGoesOn) {
    WindowOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    const QString path = QDir::current().filePath("backup.hex");

    const auto requester = WhenOpen<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Save flash as");
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->nameFilters(), (QStringList{"Intel HEX (*.hex)", "All (*)"}));
        const QString offered = QFileInfo(d->selectedFiles().value(0)).fileName();
        EXPECT_TRUE(QRegularExpression("^\\d{14}_flash\\.hex$").match(offered).hasMatch())
            << offered.toStdString();
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();
    });
    // What the status line shows whenever the window paints during the read.
    QStringList shown;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (v.window.progress->isVisible()) shown << v.window.progress->text();
    });
    look.start(50);

    QPushButton* flash = v.window.Button(kFlashButton);
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                            flash->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(flash, &right);
    ASSERT_TRUE(v.window.flash_menu->isVisible());
    QAction* item = v.window.flash_menu->actions().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Read flash to HEX file...\tCtrl+Shift+R");
    v.window.flash_menu->hide();
    item->trigger();
    look.stop();

    const QStringList m = v.Messages();
    // The demo sketch's 20 pages; the bootloader stays out of the file.
    EXPECT_EQ(m.value(m.size() - 1), "Flash: read 2560 bytes into " + path)
        << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("Flash: Read page 248 / 256"));
    const std::vector<uint8_t> board = v.Flash();
    ASSERT_EQ(board.size(), 32768u);
    const std::vector<uint8_t> loaded = Loaded(path);
    EXPECT_TRUE(loaded == std::vector<uint8_t>(board.begin(), board.begin() + 2560))
        << "the file does not load back to the board's flash";
    EXPECT_TRUE(std::all_of(board.begin() + 2560, board.begin() + 0x7E00,
                            [](uint8_t x) { return x == 0xFF; }));

    // The bar was painted during the pages and is gone now.
    ASSERT_FALSE(shown.isEmpty()) << "no paint showed the progress bar";
    EXPECT_TRUE(QRegularExpression("^\\d+ %  \\d+ / 256 pages  \\d+ bytes/s  \\d+ s left$")
                    .match(shown.last())
                    .hasMatch())
        << shown.last().toStdString();
    EXPECT_FALSE(v.window.progress->isVisible());

    EXPECT_TRUE(v.TimersRunning());
    EXPECT_EQ(v.app.s.open_port, kBoardCom);
    EXPECT_EQ(v.window.focusWidget(), v.window.input);
    // The sketch runs again after the bootloader and talks at the terminal rate.
    const qsizetype before = v.app.s.RxText.size();
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
    const qsizetype greeted = v.app.s.RxText.size();
    SendLine(v.app, "echo read and back");
    EXPECT_TRUE(v.WaitForReceived("read and back", kAnswerMs, greeted));
}

TEST(ReadFlashWindow, CtrlShiftRAsksWhereAndACancelTouchesNothing) {
    WindowOnBoard v;
    std::string error;
    ASSERT_TRUE(v.Start({}, error)) << error;
    v.window.activateWindow();
    QApplication::setActiveWindow(&v.window);
    const QString before = v.app.s.TerminalText;
    const qsizetype rx_before = v.app.s.RxText.size();
    const auto requester = WhenOpen<QFileDialog>([](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Save flash as");
        d->reject();
    });
    QTest::keyClick(v.window.input, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The sketch goes on talking while the requester is open, and what it says
    // is shown at once; the cancelled read adds nothing of its own.
    EXPECT_EQ(v.app.s.TerminalText, before + v.app.s.RxText.mid(rx_before));
    EXPECT_TRUE(v.TimersRunning());
    EXPECT_EQ(v.tone.calls.size(), 0u);
}

// The older bootloader Debian ships, 2 KiB at 0x7800 in a 2 KiB boot section,
// listening at 57600: the whole flash is read, the backup stops below it.
TEST(ReadFlashWindow, ANanoWithTheOlderBootloaderKeepsItsTwoKiBOutOfTheBackup) {
    VelkoOnBoard v;
    std::string error;
    ASSERT_TRUE(QFileInfo::exists(VELKO_OLD_BOOTLOADER_HEX)) << VELKO_OLD_BOOTLOADER_HEX;
    ASSERT_TRUE(v.Start({"--bootloader", VELKO_OLD_BOOTLOADER_HEX}, error)) << error;
    ASSERT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs));
    v.app.s.blbaud = 57600;
    const QString path = QDir::current().filePath("backup.hex");
    v.ask.file_answers << path;

    const qsizetype before = v.app.s.RxText.size();
    ReadFlashToFile(v.app);
    const QStringList m = v.Messages();
    ExpectSaidInOrder(
        m, {"STK: ATmega328P, 32768 bytes flash, 128-byte pages",
            "Flash: Reading 32768 bytes, 256 pages (PageSize=128)", "Flash: Read page 248 / 256",
            "Flash: bootloader at $7800 not saved: an upload cannot write it back"});
    // The demo sketch's 20 pages, and nothing of the bootloader's.
    EXPECT_EQ(m.value(m.size() - 1), "Flash: read 2560 bytes into " + path)
        << m.join('\n').toStdString();
    const std::vector<uint8_t> board = v.Flash();
    ASSERT_EQ(board.size(), 32768u);
    EXPECT_TRUE(Loaded(path) == std::vector<uint8_t>(board.begin(), board.begin() + 2560));
    EXPECT_TRUE(std::all_of(board.begin() + 2560, board.begin() + 0x7800,
                            [](uint8_t x) { return x == 0xFF; }));
    // The bootloader was on the board all along, where the package put it.
    const std::vector<uint8_t> bootloader = ImageOfHexFile(VELKO_OLD_BOOTLOADER_HEX);
    ASSERT_EQ(bootloader.size(), 0x7E00u);
    EXPECT_TRUE(std::equal(bootloader.begin() + 0x7800, bootloader.end(), board.begin() + 0x7800));
    EXPECT_TRUE(
        std::all_of(board.begin() + 0x7E00, board.end(), [](uint8_t x) { return x == 0xFF; }));

    EXPECT_TRUE(v.TimersRunning());
    EXPECT_TRUE(v.WaitForReceived(kDemoGreeting, kGreetingMs, before));
}

}  // namespace
}  // namespace velko::e2e
