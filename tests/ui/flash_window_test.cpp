// SPDX-License-Identifier: GPL-3.0-or-later
// The upload as the window runs it: the Flash button, the terminal painted
// while the procedure holds the loop, the focus given back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include "flash/flash_procedure.h"
#include "flash/flash_rig.h"
#include "support/started_window.h"
#include "ui/controls.h"
#include "ui/dispatch.h"

namespace velko {
namespace {

// The started window with COM 5 open and a bootloader on the line.
struct FlashWindow : StartedWindow {
    FakeBootloader board{port};
    FlashWindow() {
        OpenPort(5);
        UpdateTitle(app);
    }
    void UseImage(const Bytes& image) {
        QFile f(dir.filePath("fw.hex"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = HexOf(image);
        f.write(text.data(), qint64(text.size()));
        app.s.hexfile = f.fileName();
    }
};

// Counts paints of the terminal while the board is being talked to.
struct PaintCounter : QObject {
    bool counting = false;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (counting && e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(FlashWindow, TheTerminalRepaintsDuringTheUpload) {
    FlashWindow t;
    t.UseImage(Noise(64 * 128));
    PaintCounter counter;
    t.window.terminal->viewport()->installEventFilter(&counter);
    QApplication::processEvents();
    auto inner = t.port.on_write;
    t.port.on_write = [&](FakeSerialPort& p, std::span<const uint8_t> b) {
        // Count from the first page to leaving programming mode; each page
        // takes the board a tenth of a second, so every progress line is due.
        if (b[0] == stk::kLoadAddress) counter.counting = true;
        if (b[0] == stk::kLeaveProgMode) counter.counting = false;
        if (b.size() == 4 && b[0] == stk::kProgPage) t.clock.advance(100);
        inner(p, b);
    };
    EXPECT_EQ(RunFlashProcedure(t.app).exit, FlashExit::all_ok);
    // Lines 8 to 56 each come 0.8 s after the one before; line 0 follows the
    // page-size line, painted just before.
    EXPECT_GE(counter.paints, 7);
}

TEST(FlashWindow, FlashButtonRunsTheUploadAndGivesTheFocusBack) {
    FlashWindow t;
    t.UseImage(Noise(128));
    t.window.terminal->setFocus();
    DispatchControlEvent(t.window, kFlashButton);
    EXPECT_TRUE(t.app.s.TerminalText.contains("[SYS] === Flash: ALL 1 PAGES OK ===\n"));
    EXPECT_EQ(QApplication::focusWidget(), t.window.input);
    QPushButton* com = t.window.Button(kComButton);
    EXPECT_TRUE(com->isChecked());
    EXPECT_EQ(com->text(), "COM5: Close");
    EXPECT_TRUE(t.window.windowTitle().contains("[OPEN]"));
    for (const Timer n : kAllTimers) EXPECT_TRUE(t.app.timers.timer(n).isActive()) << int(n);
}

}  // namespace
}  // namespace velko
