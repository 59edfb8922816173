#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/app_state.h"
#include "app/line_stamps.h"
#include "platform/platform.h"

namespace velko {

class MainWindow;
class WriteQueue;

// What every operation works on: the state, the outside world, and the main
// window once it is built (null in tests that need no window).
struct App {
    AppState s;
    Platform p;
    MainWindow* w = nullptr;
    int64_t serial_n = 0;      // COM number the port seam holds open, 0 = none
    int serial_errno = 0;      // errno of the last failed port operation
    // Sent lines still going out to the open port; made by the first send.
    std::shared_ptr<WriteQueue> tx_queue;
    // Characters ever appended to TerminalText: its first character is number
    // terminal_appended - its length, so the view can apply just the difference.
    int64_t terminal_appended = 0;
    // Work that may wait until the board is busy: the next read of a reply byte
    // runs it once first (the upload paints the window there, behind a page write).
    std::function<void()> while_waiting;
    // Where the port probe looks for dev/ and sys/; tests point it at an empty tree.
    QString device_root = QStringLiteral("/");
    // Line state of the arrival stamps in TerminalText (the timestamps key).
    LineStamps rx_stamps;
    // A port closed because its device vanished, watched for its return (the
    // reconnect key); com 0 = nothing to watch.
    struct LostPort {
        int64_t com = 0;
        int64_t at_ms = 0;
    } lost_port;
    // Own files that were there at start-up but could not be read, with why:
    // saving over one would put defaults in place of what the user has.
    std::map<QString, QString> unread_files;
    // The buffer file's appends keep failing; reported when they began to.
    bool buffer_append_failing = false;
};

}  // namespace velko
