#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "serial/connection.h"
#include "session/startup.h"
#include "session/timer_work.h"
#include "support/pty_port.h"
#include "terminal/display_form.h"

namespace velko {
namespace {

// The program with its real port layer and clock on a pseudo-terminal, its
// timers running.
struct PtyApp : PtyPortApp {
    PtyApp() {
        app.p.clock = &real_clock;
        StartUpCore(app);
        app.timers.start();
    }
};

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
    EXPECT_TRUE(t.view.terminal == t.app.s.TerminalText) << "the view was not told of the last text";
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
    EXPECT_EQ(t.view.com_button, "COM7: Open");
    EXPECT_TRUE(t.view.title.endsWith("[CLOSED]"));
}

}  // namespace
}  // namespace velko
