// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>

#include <signal.h>
#include <sys/resource.h>

#include "app/terminal_text.h"
#include "support/started_window.h"
#include "terminal/hex_dump.h"
#include "ui/controls.h"
#include "ui/dispatch.h"
#include "ui/main_window.h"

namespace velko {
namespace {

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Started : StartedWindow {
    Started() {
        app.s.TerminalText.clear();
        AppendTerminal(app, QString::fromUtf8("line one\r\nzwei € [1B]\n"));
        tone.calls.clear();
    }
    QString Messages() const { return app.s.TerminalText; }
};

TEST(ExportTerminalText, WritesTheViewTextAndReplacesAnOldFile) {
    Started t;
    {
        QFile old("out.txt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, '#'));
    }
    t.ask.file_answers << t.dir.filePath("out.txt");
    DispatchMenuEvent(t.window, kExport);
    EXPECT_EQ(t.ask.asked_files,
              QStringList{"save|Save log display|velko_export.txt|Text (*.txt)|*.txt|All|*.*"});
    EXPECT_EQ(ReadAll("out.txt"), "line one\nzwei \xE2\x82\xAC [1B]\n");
    EXPECT_TRUE(t.Messages().endsWith("[SYS] Log saved: " + t.dir.filePath("out.txt") + "\n"));
    EXPECT_TRUE(t.tone.calls.empty());

    const QString before = t.Messages();
    DispatchMenuEvent(t.window, kExport);  // cancelled: nothing happens
    EXPECT_EQ(t.Messages(), before);
}

TEST(ExportTerminalText, RefusedOrFailedWritesAreReportedNeverSaved) {
    const char* refused[] = {"a;b.txt",    "a\nb.txt",  "a\rb.txt",      " lead.txt",
                             "trail.txt ", "velko.tpx", "velkobuff.tpx", "velko_fifo.tpx"};
    for (const char* name : refused) {
        Started t;
        t.ask.file_answers << QString::fromUtf8(name);
        DispatchMenuEvent(t.window, kExport);
        EXPECT_TRUE(
            t.Messages().contains("[SYS] ERROR: Could not write " + QString::fromUtf8(name)))
            << name;
        EXPECT_FALSE(t.Messages().contains("Log saved")) << name;
        EXPECT_EQ(t.tone.count(100), 1) << name;
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(name))) << name;
    }

    Started t;
    t.ask.file_answers << t.dir.filePath("no/such/folder/out.txt");
    DispatchMenuEvent(t.window, kExport);
    EXPECT_TRUE(t.Messages().contains("[SYS] ERROR: Could not write " +
                                      t.dir.filePath("no/such/folder/out.txt")));
    EXPECT_EQ(t.tone.count(100), 1);

    // A disk that fills up during the write: a short file is a failure, and the
    // earlier export is kept.
    {
        QFile old("big.txt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
    }
    AppendTerminal(t.app, QString(20000, 'y'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    full.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &full);
    t.ask.file_answers << "big.txt";
    DispatchMenuEvent(t.window, kExport);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(t.Messages().contains("[SYS] ERROR: Could not write big.txt"));
    EXPECT_FALSE(t.Messages().contains("Log saved"));
    EXPECT_EQ(t.tone.count(100), 2);
    EXPECT_EQ(ReadAll("big.txt"), "earlier export");
}

TEST(CopySelection, HexLinesOfTheActiveViewWithItsBase) {
    Started t;
    t.app.s.FlashViewText = QString(16 * 5, QChar(0xFF));
    t.app.s.FlashViewBase = 0x7F00;
    t.app.s.TrafficText = "traffic";
    t.app.s.showhex_mode = true;
    t.app.s.hexascii_mode = true;
    t.window.canvas->show();
    t.window.canvas->setFocus();
    t.app.s.sel_start = 9;
    t.app.s.sel_end = 3;  // dragged upwards, past the last line
    DispatchMenuEvent(t.window, kPopupCopy);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, HexDumpText(t.app.s.FlashViewText, 3, 4, 0x7F00).replace("\r\n", "\n"));
    EXPECT_TRUE(copied.startsWith("007F30    FF FF"));
    EXPECT_EQ(copied.count("\n"), 2);
    EXPECT_FALSE(copied.contains(u'\r'));  // Linux text: LF line ends

    t.app.s.showhex_mode = false;  // the traffic view is active now, with base 0
    t.app.s.sel_start = t.app.s.sel_end = 0;
    DispatchMenuEvent(t.window, kCopy);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("000000    74 72 61"));

    t.window.terminal->setFocus();  // Ctrl+C in the terminal copies its own selection
    t.window.terminal->selectAll();
    DispatchMenuEvent(t.window, kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), t.window.terminal->selectedLines());
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString(t.app.s.TerminalText).replace("\r\n", "\n"));
}

}  // namespace
}  // namespace velko
