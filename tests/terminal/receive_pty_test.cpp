#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "app/dispatch.h"
#include "serial/connection.h"
#include "support/pty_app.h"
#include "terminal/display_form.h"
#include "ui/main_window.h"

namespace velko {
namespace {

TEST(ReceivePty, FourMebibytesArriveWhole) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7) << t.app.s.TerminalText.toStdString();
    t.app.s.TerminalText.clear();

    constexpr size_t kBytes = 4u << 20;
    std::vector<uint8_t> data(kBytes);
    std::mt19937 rng(7);
    for (auto& b : data) b = uint8_t(rng());
    std::thread writer([&] {
        size_t off = 0;
        while (off < data.size()) {
            const ssize_t n = ::write(t.pty.master, data.data() + off, data.size() - off);
            if (n > 0) off += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        }
    });
    t.RunUntil([&] { return t.app.s.rx_count >= int64_t(kBytes); });
    writer.join();

    EXPECT_EQ(t.app.s.rx_count, int64_t(kBytes));
    const QString expected = ReceiveText(data);
    ASSERT_GT(expected.size(), 8388608);
    EXPECT_TRUE(t.app.s.RxText == expected.right(8388608)) << "received text differs";
    EXPECT_TRUE(t.app.s.TerminalText == expected.right(t.app.s.TerminalText.size()));
    EXPECT_EQ(t.app.w->terminal->shown(), t.app.s.TerminalText);
}

TEST(ReceivePty, FarSideClosingIsALostPort) {
    PtyApp t;
    ASSERT_TRUE(t.pty.ok());
    ToggleConnection(t.app);
    ASSERT_EQ(t.app.s.open_port, 7);
    t.pty.CloseMaster();
    DispatchTimer(t.app, 1);
    EXPECT_EQ(t.app.s.open_port, 0);
    EXPECT_TRUE(t.app.s.TerminalText.endsWith(
        "[SYS] WARNING: COM7 lost (USB disconnected) - port closed.\n"));
    EXPECT_EQ(t.app.w->Button(10)->text(), "COM7: Open");
    EXPECT_FALSE(t.app.w->Button(10)->isChecked());
    EXPECT_TRUE(t.app.w->windowTitle().endsWith("[CLOSED]"));
}

}  // namespace
}  // namespace velko
