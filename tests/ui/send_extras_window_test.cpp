// SPDX-License-Identifier: GPL-3.0-or-later
// Command sequences and "Send file..." through the real window on a real
// pseudo-terminal: the test plays the board on the master side, checks the
// bytes that arrive and answers; time is the fake clock's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <unistd.h>

#include "session/timer_work.h"
#include "support/pty_port.h"
#include "support/started_window.h"
#include "terminal/macro_file.h"
#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/windowed.h"

namespace velko {
namespace {

struct PtyWindow : PtyPortApp {
    MainWindow window{app};
    DialogsWithScriptedFiles window_ask{window, ask};
    QByteArray arrived;  // what the board got, in order

    explicit PtyWindow(const QByteArray& macros, const QByteArray& settings = {}) {
        QFile extra(QStringLiteral("velko.tpx"));
        EXPECT_TRUE(extra.open(QIODevice::Append));
        extra.write(settings);
        extra.close();
        QFile file(kMacroFileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(macros);
        file.close();
        MasterNonBlocking();
        app.p.ask = &window_ask;
        app.show_with(window, window);
        StartUp(window);
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QTest::mouseClick(window.Button(kComButton), Qt::LeftButton);
    }
    ~PtyWindow() override {
        app.timers.stop();
        app.show_with(view, view);  // the window goes first
    }

    void Read() {
        char buf[4096];
        for (ssize_t got; (got = ::read(pty.master, buf, sizeof buf)) > 0;)
            arrived.append(buf, got);
    }
    // Runs the window until the board has got 'bytes' in all.
    bool Got(const QByteArray& bytes) {
        return RunUntil([&] {
                   Read();
                   return arrived.size() >= bytes.size();
               }) &&
               arrived == bytes;
    }
    void Answer(const QByteArray& bytes) {
        ASSERT_EQ(WriteToMaster(pty, bytes.data(), size_t(bytes.size())), size_t(bytes.size()));
    }
    bool Shown(const QString& text) {
        return RunUntil([&] { return app.s.TerminalText.contains(text); });
    }
    // Time passes on the fake clock; the next poll tick sees it.
    void Pass(int64_t ms) {
        clock.advance(ms);
        DispatchTimer(app, Timer::poll);
    }
    QMenu* SendMenu() {
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                                window.send->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(window.send, &right);
        return window.send_menu;
    }
};

constexpr char kMacros[] =
    "; the board's start and a probe\r\n"
    "init = send AT | wait 1000 OK | send AT+GMR | pause 500 | send [1B]X\r\n"
    "probe = send ID? | wait 200 READY | send never\r\n"
    "bad line\r\n"
    "long = send a | pause 10000 | send b\r\n";

TEST(SequenceWindow, CtrlOneRunsTheFirstStepByStepAndTheBoardsAnswerLetsItGoOn) {
    PtyWindow t(kMacros);
    ASSERT_TRUE(t.pty.ok());
    ASSERT_EQ(t.app.s.open_port, 7);
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] ERROR: velko_macros.tpx line 4: no \"=\""))
        << "the malformed line is told with its number";
    EXPECT_EQ(t.app.s.TerminalText.count("velko_macros.tpx"), 1);

    QTest::keyClick(t.window.input, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(t.window.input->text().isEmpty()) << "the key ran the sequence, typed nothing";
    ASSERT_TRUE(t.Got("AT\r"));
    EXPECT_TRUE(t.window.status->text().contains("Macro init: 2/5"))
        << t.window.status->text().toStdString();
    // The window keeps working and the board's other output still shows.
    t.Answer("booting\r\n");
    ASSERT_TRUE(t.Shown("booting"));
    EXPECT_EQ(t.arrived, "AT\r") << "nothing more before the OK";
    t.Answer("O");
    t.Answer("K\r\n");  // the awaited text in two pieces
    ASSERT_TRUE(t.Got("AT\rAT+GMR\r"));
    EXPECT_TRUE(t.window.status->text().contains("Macro init: 4/5"));
    t.Pass(499);
    EXPECT_FALSE(t.app.s.TerminalText.contains("[1B]X")) << "the pause is not over";
    t.Pass(1);
    ASSERT_TRUE(t.Got("AT\rAT+GMR\r\x1BX\r"));
    ASSERT_TRUE(t.Shown("[SYS] Macro init done"));
    EXPECT_FALSE(t.window.status->text().contains("Macro"));
    // Sent as typed lines are: echoed (an escape as the byte it sent) and counted.
    EXPECT_TRUE(t.app.s.TerminalText.contains("AT\n"));
    EXPECT_TRUE(t.app.s.TerminalText.contains("[1B]X\n"));
    EXPECT_EQ(t.app.s.tx_count, 3 + 7 + 3);
    EXPECT_TRUE(t.app.s.CommandHistory.isEmpty());
}

TEST(SequenceWindow, AWaitThatRunsOutStopsWithTheStepAndWhatWasAwaited) {
    PtyWindow t(kMacros);
    ASSERT_EQ(t.app.s.open_port, 7);
    QTest::keyClick(t.window.input, Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(t.Got("ID?\r"));
    t.Answer("READ");  // not all of it
    ASSERT_TRUE(t.RunUntil([&] { return t.app.s.rx_count == 4; }));
    t.Pass(199);
    EXPECT_TRUE(t.window.status->text().contains("Macro probe: 2/3"));
    t.Pass(1);
    EXPECT_TRUE(t.app.s.TerminalText.contains(
        "[SYS] ERROR: Macro probe stopped at step 2/3: no \"READY\" within 200 ms\n"))
        << t.app.s.TerminalText.toStdString();
    EXPECT_FALSE(t.window.status->text().contains("Macro"));
    t.Answer("Y\r\n");
    ASSERT_TRUE(t.Shown("READY"));
    t.Pass(50);
    t.Read();
    EXPECT_EQ(t.arrived, "ID?\r") << "the rest is not sent";
}

TEST(SequenceWindow, TheSendPopupListsThemAllAndEscapeStopsTheOneRunning) {
    PtyWindow t(kMacros);
    ASSERT_EQ(t.app.s.open_port, 7);
    QMenu* menu = t.SendMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items,
              (QStringList{"init\tCtrl+1", "probe\tCtrl+2", "long\tCtrl+3", "-", "Send file..."}));
    menu->hide();
    menu->actions().at(2)->trigger();
    ASSERT_TRUE(t.Got("a\r"));
    EXPECT_TRUE(t.window.status->text().contains("Macro long: 2/3"));
    QTest::keyClick(t.window.input, Qt::Key_Escape);
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Macro long stopped at step 2/3\n"));
    EXPECT_FALSE(t.window.status->text().contains("Macro"));
    t.Pass(10000);
    t.Read();
    EXPECT_EQ(t.arrived, "a\r");

    // A Ctrl+digit with no sequence of its own is left alone.
    const QString before = t.app.s.TerminalText;
    QTest::keyClick(t.window.input, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(t.app.s.TerminalText, before);

    // The file changes: read again, the popup follows.
    {
        QFile file(kMacroFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("hello = send hi\n");
    }
    DispatchTimer(t.app, Timer::status);
    menu = t.SendMenu();
    EXPECT_EQ(menu->actions().value(0)->text(), "hello\tCtrl+1");
    EXPECT_EQ(menu->actions().size(), 3);
    menu->hide();
}

TEST(TxEscapesWindow, TypedEscapesGoOutAsTheirBytesAndTheHistoryKeepsTheTyping) {
    PtyWindow t("", "txescapes = 1\r\n");
    ASSERT_EQ(t.app.s.open_port, 7);
    QTest::keyClicks(t.window.input, "AT[0D][ff]x[0G]");
    QTest::keyClick(t.window.input, Qt::Key_Return);
    ASSERT_TRUE(t.Got("AT\r\xFFx[0G]\r"));
    EXPECT_TRUE(t.app.s.TerminalText.endsWith("AT\r[FF]x[0G]\n"))
        << "the echo shows the bytes as received ones show";
    EXPECT_EQ(t.app.s.tx_count, 10);
    QTest::keyClick(t.window.input, Qt::Key_Up);
    EXPECT_EQ(t.window.input->text(), "AT[0D][ff]x[0G]");
}

// The file's bytes, in turn, so one out of place or twice shows.
QByteArray Letters(qsizetype n) {
    QByteArray b(n, 'a');
    for (qsizetype i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

TEST(SendFileWindow, ThePopupSendsTheFileAsItIsWithItsProgressInTheStatusLine) {
    PtyWindow t("");
    ASSERT_EQ(t.app.s.open_port, 7);
    t.app.s.txescapes = true;  // a file's "[0D]" stays four bytes all the same
    const QByteArray content = "line [0D] one\r\n" + Letters(20000) + "\r\nend";
    const QString path = t.dir.filePath("firmware.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    t.app.s.sendpace = 10000;
    t.ask.file_answers << path;
    QMenu* menu = t.SendMenu();
    ASSERT_EQ(menu->actions().size(), 1) << "no sequences: only the file";
    menu->hide();
    menu->actions().at(0)->trigger();
    EXPECT_EQ(t.ask.asked_files.value(0), "open|Send file||All files|*.*|Text (*.txt)|*.txt");
    EXPECT_TRUE(t.app.s.TerminalText.contains(
        "[SYS] Sending firmware.txt: 20020 bytes at 10000 bytes/s\n"));
    ASSERT_TRUE(t.RunUntil([&] {
        t.Read();
        return t.arrived.size() >= 500;
    }));
    EXPECT_TRUE(t.window.progress->isVisible());
    t.Pass(1000);
    ASSERT_TRUE(t.RunUntil([&] {
        t.Read();
        return t.arrived.size() >= 10500;
    }));
    EXPECT_LE(t.arrived.size(), 10500) << "no more than the pace allows";
    t.Pass(0);
    EXPECT_TRUE(t.window.progress->text().startsWith("52 %  10500 / 20020 bytes  10500 bytes/s"))
        << t.window.progress->text().toStdString();
    EXPECT_TRUE(t.window.progress->text().endsWith("  1 s left"));
    t.Pass(1000);
    ASSERT_TRUE(t.Got(content));
    ASSERT_TRUE(t.RunUntil([&] { return !t.window.progress->isVisible(); }));
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] Sent firmware.txt: 20020 bytes in 2.0 s\n"));
    EXPECT_EQ(t.app.s.tx_count, content.size());
    EXPECT_FALSE(t.app.s.TerminalText.contains("abcdef")) << "a file is not echoed";
}

TEST(SendFileWindow, EscapeOrTheComButtonStopsItWhereItIs) {
    for (const bool by_escape : {true, false}) {
        SCOPED_TRACE(by_escape ? "Escape" : "COM button");
        PtyWindow t("");
        ASSERT_EQ(t.app.s.open_port, 7);
        const QString path = t.dir.filePath("big.bin");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Letters(100000));
        }
        t.app.s.sendpace = 1000;
        t.ask.file_answers << path;
        QMenu* menu = t.SendMenu();
        menu->hide();
        menu->actions().at(0)->trigger();
        ASSERT_TRUE(t.Got(Letters(50)));
        if (by_escape) {
            QTest::keyClick(t.window.input, Qt::Key_Escape);
            EXPECT_TRUE(t.app.s.TerminalText.contains(
                "[SYS] Send stopped: big.bin: 50 of 100000 bytes written\n"));
        } else {
            QTest::mouseClick(t.window.Button(kComButton), Qt::LeftButton);
            EXPECT_EQ(t.app.s.open_port, 0);
            EXPECT_TRUE(t.app.s.TerminalText.contains(
                "[SYS] ERROR: Send incomplete: big.bin: 50 of 100000 bytes written (the port was "
                "closed)\n"))
                << t.app.s.TerminalText.toStdString();
        }
        EXPECT_FALSE(t.window.progress->isVisible());
        t.Pass(5000);
        t.Read();
        EXPECT_EQ(t.arrived, Letters(50));
    }
}

}  // namespace
}  // namespace velko
