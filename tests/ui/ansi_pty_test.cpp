// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "log/log_file.h"
#include "platform/posix_serial_port.h"
#include "serial/serial_ops.h"
#include "session/timer_work.h"
#include "support/ink.h"
#include "support/pty_pair.h"
#include "support/started_window.h"
#include "terminal/ansi_filter.h"
#include "terminal/display_form.h"
#include "ui/main_window.h"

namespace velko {
namespace {

// The foreground of every character of 'text' by 'runs' numbered from 'first',
// 0 where no run colours it.
std::vector<uint32_t> Foregrounds(qsizetype size, const TextRuns& runs, int64_t first) {
    std::vector<uint32_t> out(size_t(size), 0);
    runs.ForEachRun(first, first + size, [&](int64_t s, int64_t e, const TextRun* r) {
        for (int64_t i = s; i < e; ++i) out[size_t(i - first)] = r ? r->style.fg : 0;
    });
    return out;
}

// A board that logs in colour on a pseudo-terminal and writes each piece only
// once the window has read the one before, so its sequences are cut between
// reads at places the test chooses; the window shows them with the ansi key,
// and the received text and the log keep the bytes.
TEST(AnsiOnPty, SequencesCutBetweenReadsColourTheWindowsView) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    StartedWindow t([](StartedWindow&) {
        QFile f("velko.tpx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ansi = 1\r\n");
    });
    PosixSerialPort real;
    t.app.p.port = &real;
    t.app.s.port_paths[9] = pty.slave_path;
    t.app.s.com = 9;
    ASSERT_TRUE(OpenSerialPort(t.app, 9, 115200));
    t.app.s.open_port = 9;
    t.app.s.TerminalText.clear();
    t.app.s.RxText.clear();
    t.app.s.logfile = t.dir.filePath("log.tpx");
    t.app.s.log_mode = LogMode::all;
    ASSERT_TRUE(OpenLogFile(t.app).ok);
    t.app.s.log_active = true;

    std::string stream;
    const char* const colours[] = {"\x1b[0;32m", "\x1b[0;33m", "\x1b[1;31m", "\x1b[38;5;208m",
                                   "\x1b[38;2;10;200;90m"};
    for (int i = 0; i < 40; ++i)
        stream += std::string(colours[i % 5]) + "I (" + std::to_string(i * 10) + ") app: step " +
                  std::to_string(i) + "\x1b[0m\r\n";
    stream += "\x1b[2K\x1b[1Adone\r\n";

    std::mt19937 rng(5);
    int64_t written = 0;
    QElapsedTimer guard;  // only ends a broken run
    guard.start();
    while (written < int64_t(stream.size()) && guard.elapsed() < 30000) {
        const size_t n = std::min<size_t>(1 + rng() % 9, stream.size() - size_t(written));
        ASSERT_EQ(::write(pty.master, stream.data() + written, n), ssize_t(n));
        written += int64_t(n);
        while (t.app.s.rx_count < written && guard.elapsed() < 30000) {
            DispatchTimer(t.app, Timer::poll);  // the receive tick, without waiting for it
            QApplication::processEvents();
        }
    }
    ASSERT_EQ(t.app.s.rx_count, int64_t(stream.size()));
    CloseLogFile(t.app);
    real.close();

    AnsiFilter whole;
    ShownText expected;
    whole.Feed(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()), expected);
    const QString shown = QString::fromLatin1(expected.text);
    ASSERT_TRUE(t.app.s.TerminalText.endsWith(shown));
    TerminalView& view = *t.window.terminal;
    EXPECT_EQ(view.shown(), t.app.s.TerminalText);
    TextRuns want;
    want.Add(expected.runs, 0, expected.text.size());
    const int64_t first = t.app.terminal_appended - shown.size();
    EXPECT_EQ(Foregrounds(shown.size(), t.app.terminal_runs, first),
              Foregrounds(shown.size(), want, 0));

    const QString bytes =
        ReceiveText(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    EXPECT_EQ(t.app.s.RxText, bytes);
    QFile log("log.tpx");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("[1B][38;2;10;200;90mI (40) app: step 4[1B][0m"));

    // The last rows in sight: "step 39" in the 24-bit green... then "done".
    const int last = view.lineCount() - 2;
    ASSERT_EQ(view.lineText(last), "done");
    ASSERT_EQ(view.lineText(last - 1), "I (390) app: step 39");
    const QImage image = view.viewport()->grab().toImage();
    const int h = QFontMetrics(view.font()).lineSpacing();
    const int row = last - 1 - view.firstVisibleLine();
    EXPECT_TRUE(InkIs(image, QRect(0, row * h, image.width(), h), QColor(10, 200, 90)));
    EXPECT_TRUE(InkIs(image, QRect(0, (row + 1) * h, image.width(), h), QColor("#FFEE00")));
}

}  // namespace
}  // namespace velko
