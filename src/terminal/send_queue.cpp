// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/send_queue.h"

#include "app/messages.h"
#include "app/number_text.h"
#include "platform/os_error.h"
#include "terminal/file_send.h"
#include "terminal/macros.h"

namespace velko {

namespace {

void ReportShortfall(App& app, const WriteQueue::Shortfall& s) {
    if (s.head_origin == WriteQueue::Origin::file) {
        FileSendCutShort(app, s);
    } else {
        SystemMessage(app, QStringLiteral("ERROR: Send incomplete: ") + N(s.head.written) +
                               QStringLiteral(" of ") + N(s.head_bytes) +
                               QStringLiteral(" bytes written (") + ShortfallReason(s.head) +
                               QStringLiteral(")"));
    }
    if (s.lines_dropped > 0) {
        SystemMessage(app, QStringLiteral("ERROR: ") + N(s.lines_dropped) +
                               QStringLiteral(" queued line") +
                               (s.lines_dropped == 1 ? QString() : QStringLiteral("s")) +
                               QStringLiteral(" not sent (") + N(s.bytes_dropped) +
                               QStringLiteral(" bytes)"));
    }
    if (UnexpectedEnd(s.head.status)) ErrorBeep(app);
    StopMacro(app, MacroStop::line_short);
}

void Dropped(App& app, WriteAllStatus why) {
    FileSendDropped(app, why);
    if (why == WriteAllStatus::closed) StopMacro(app, MacroStop::port_closed);
}

}  // namespace

QString ShortfallReason(const WriteAllResult& r) {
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

bool StopSending(App& app) {
    return StopMacro(app, MacroStop::escape) || StopFileSend(app);
}

bool UnexpectedEnd(WriteAllStatus status) {
    return status == WriteAllStatus::failed || status == WriteAllStatus::timed_out ||
           status == WriteAllStatus::not_open;
}

WriteQueue& SendQueue(App& app) {
    if (!app.tx_queue) {
        app.tx_queue = std::make_shared<WriteQueue>(*app.p.port, *app.p.clock);
        app.tx_queue->on_taken = [&app](int64_t taken) { app.s.tx_count += taken; };
        app.tx_queue->on_shortfall = [&app](const WriteQueue::Shortfall& s) {
            ReportShortfall(app, s);
        };
        app.tx_queue->on_drop = [&app](WriteAllStatus why) { Dropped(app, why); };
    }
    return *app.tx_queue;
}

}  // namespace velko
