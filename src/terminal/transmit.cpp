// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/transmit.h"

#include "app/messages.h"
#include "app/number_text.h"
#include "app/terminal_text.h"
#include "app/title.h"
#include "log/log_file.h"
#include "platform/os_error.h"
#include "serial/serial_ops.h"
#include "serial/write_all.h"
#include "serial/write_queue.h"
#include "terminal/hex_views.h"
#include "terminal/history.h"

namespace velko {

namespace {

QString EndReason(const WriteAllResult& r) {
    switch (r.status) {
        case WriteAllStatus::failed:
            return QStringLiteral("error ") + OsErrorText(r.error);
        case WriteAllStatus::timed_out:
            return QStringLiteral("the port stopped taking data");
        case WriteAllStatus::not_open:
            return QStringLiteral("the port is no longer open");
        case WriteAllStatus::closed:
            return QStringLiteral("the port was closed");
        case WriteAllStatus::rate_switched:
            return QStringLiteral("the baud rate was switched");
        case WriteAllStatus::board_reset:
            return QStringLiteral("the board was reset");
        case WriteAllStatus::ok:
            break;
    }
    return {};
}

// The user's own close, switch or reset needs no alarm; the port failing does.
bool Unexpected(WriteAllStatus status) {
    return status == WriteAllStatus::failed || status == WriteAllStatus::timed_out ||
           status == WriteAllStatus::not_open;
}

void ReportShortfall(App& app, const WriteQueue::Shortfall& s) {
    SystemMessage(app, QStringLiteral("ERROR: Send incomplete: ") + N(s.head.written) +
                           QStringLiteral(" of ") + N(s.head_bytes) +
                           QStringLiteral(" bytes written (") + EndReason(s.head) +
                           QStringLiteral(")"));
    if (s.lines_dropped > 0) {
        SystemMessage(app, QStringLiteral("ERROR: ") + N(s.lines_dropped) +
                               QStringLiteral(" queued line") +
                               (s.lines_dropped == 1 ? QStringLiteral("") : QStringLiteral("s")) +
                               QStringLiteral(" not sent (") + N(s.bytes_dropped) +
                               QStringLiteral(" bytes)"));
    }
    if (Unexpected(s.head.status)) ErrorBeep(app);
}

WriteQueue& SendQueue(App& app) {
    if (!app.tx_queue) {
        app.tx_queue = std::make_shared<WriteQueue>(*app.p.port, *app.p.clock);
        app.tx_queue->on_taken = [&app](int64_t taken) { app.s.tx_count += taken; };
        app.tx_queue->on_shortfall = [&app](const WriteQueue::Shortfall& s) {
            ReportShortfall(app, s);
        };
    }
    return *app.tx_queue;
}

}  // namespace

void SendLine(App& app, const QString& text) {
    if (app.s.open_port == 0) {
        SystemMessage(app, QStringLiteral("ERROR: Port not open!"));
        ErrorBeep(app);
        return;
    }
    const QString out = text + app.s.newline_tx;
    const QByteArray bytes = AnsiBytes(out);
    WriteQueue& queue = SendQueue(app);
    if (!bytes.isEmpty() && !queue.Push(bytes, WireTimeoutMs(bytes.size(), app.s.termbaud))) {
        SystemMessage(app, QStringLiteral("ERROR: Send queue full: line not sent (") +
                               N(queue.bytes_left()) + QStringLiteral(" bytes still to go out)"));
        ErrorBeep(app);
        return;
    }
    // Echo and log keep the line as typed when it is taken; the bytes follow
    // as the port takes them, and a shortfall is reported after the echo.
    if (app.s.echo) {
        AppendTerminal(app, text + QChar(10), TextKind::echo);
        // The traffic view shows wire bytes, one character per byte.
        AppendTraffic(app, QString::fromLatin1(bytes));
    }
    WriteLog(app, text + QChar(10), LogDirection::sent);
    queue.Service();
}

void SendTypedLine(App& app, const QString& text) {
    SendLine(app, text);
    AddToHistory(app.s.CommandHistory, app.s.history_index, text);
    app.s.history_index = -1;  // also after a repeat, which the history does not take
}

void ToggleEcho(App& app) {
    app.s.echo = !app.s.echo;
    UpdateTitle(app);  // the Echo button's caption
    SystemMessage(app, app.s.echo ? QStringLiteral("Echo: 1") : QStringLiteral("Echo: 0"));
}

QString EchoButtonCaption(const AppState& s) {
    return s.echo ? QStringLiteral("ECHO ON") : QStringLiteral("ECHO OFF");
}

}  // namespace velko
