// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/write_queue.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <span>
#include <utility>

namespace velko {

// Sends queued lines without blocking the event loop. Push appends a line; the tick's Service and
// the write notifier both lead to Run, which feeds lines to WriteOnce until the queue is empty or
// the driver takes no more, and Watch switches the notifier to match. End clears the whole queue
// and reports it as one shortfall, while Cancel takes out one origin's lines silently. The port
// and the clock are held by reference and must outlive the queue.
WriteQueue::WriteQueue(SerialPort& port, Clock& clock) : port_(port), clock_(clock) {}

WriteQueue::~WriteQueue() = default;

int64_t WriteQueue::Now() const {
    return clock_.now_ms();
}

bool WriteQueue::Push(QByteArray bytes, int64_t timeout_ms, Origin origin) {
    // The limits cover only the lines behind the head, so an empty queue takes a line of any size,
    // and at most 17 lines are held: one going out and 16 waiting.
    if (!lines_.empty()) {
        int64_t waiting = 0;
        for (size_t i = 1; i < lines_.size(); ++i) waiting += lines_[i].bytes.size();
        if (int64_t(lines_.size()) - 1 >= kMaxWaitingLines ||
            waiting + bytes.size() > kMaxWaitingBytes)
            return false;
    }
    lines_.push_back({std::move(bytes), 0, timeout_ms, 0, origin});
    if (lines_.size() == 1) Start(lines_.front());
    return true;
}

void WriteQueue::Start(Line& line) {
    line.deadline_ms = Now() + line.timeout_ms;
}

void WriteQueue::Service() {
    Run(false);
}

void WriteQueue::Run(bool notified) {
    while (!lines_.empty()) {
        Line& head = lines_.front();
        const auto rest = std::span(reinterpret_cast<const uint8_t*>(head.bytes.constData()),
                                    size_t(head.bytes.size()))
                              .subspan(size_t(head.written));
        const WriteStep step = WriteOnce(port_, rest);
        // End empties the queue and calls out, so head must not be used after it.
        if (step.status != WriteAllStatus::ok) return End(step.status, step.error);
        head.written += step.put;
        // The callback must not take lines out, since head still refers into lines_; a Push leaves
        // that reference valid.
        if (step.put > 0 && on_taken) on_taken(step.put);
        if (head.written < head.bytes.size()) {
            // Tested after the write and only for an unfinished line, so one completed late still
            // counts as sent.
            if (Now() >= head.deadline_ms) return End(WriteAllStatus::timed_out, 0);
            // A notification that brought no room would come again at once:
            // then only the next tick tries again.
            Watch(!notified || step.put > 0);
            return;
        }
        lines_.pop_front();
        if (!lines_.empty()) Start(lines_.front());
    }
    Watch(false);
}

void WriteQueue::Drop(WriteAllStatus why) {
    if (on_drop) on_drop(why);
    // Tested after on_drop, which may itself have emptied the queue through Cancel; End needs a
    // head.
    if (!lines_.empty()) End(why, 0);
}

void WriteQueue::Cancel(Origin origin) {
    if (lines_.empty()) return;
    const bool head_goes = lines_.front().origin == origin;
    std::erase_if(lines_, [origin](const Line& line) { return line.origin == origin; });
    // A head of the other origin keeps its progress and its deadline.
    if (!head_goes) return;
    if (lines_.empty()) {
        Watch(false);
        return;
    }
    Start(lines_.front());
    Run(false);
}

void WriteQueue::End(WriteAllStatus why, int error) {
    Shortfall s;
    s.head = {why, lines_.front().written, error};
    s.head_bytes = lines_.front().bytes.size();
    s.head_origin = lines_.front().origin;
    s.lines_dropped = int64_t(lines_.size()) - 1;
    // With 40 of 100 bytes taken from the head and lines of 30 and 20 behind it, the report says
    // 40 written, 2 lines and 50 bytes dropped.
    for (size_t i = 1; i < lines_.size(); ++i) s.bytes_dropped += lines_[i].bytes.size();
    // Cleared before the callback, so a Push made from on_shortfall starts a new queue and is not
    // wiped.
    lines_.clear();
    Watch(false);
    if (on_shortfall) on_shortfall(s);
}

void WriteQueue::Watch(bool on) {
    const int fd = on ? port_.descriptor() : -1;
    // Without a descriptor or an application object there is no notification, and the queue moves
    // on only through Service.
    if (fd < 0 || !QCoreApplication::instance()) {
        if (notifier_) notifier_->setEnabled(false);
        return;
    }
    if (!notifier_ || notifier_->socket() != fd) {
        // The old one may be the sender of the signal being handled.
        if (notifier_) notifier_.release()->deleteLater();
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { Run(true); });
    }
    notifier_->setEnabled(true);
}

int64_t WriteQueue::bytes_left() const {
    int64_t left = 0;
    for (const Line& line : lines_) left += line.bytes.size() - line.written;
    return left;
}

int64_t WriteQueue::bytes_left(Origin origin) const {
    int64_t left = 0;
    for (const Line& line : lines_)
        if (line.origin == origin) left += line.bytes.size() - line.written;
    return left;
}

void ServiceQueuedSends(App& app) {
    if (app.tx_queue) app.tx_queue->Service();
}

void DropQueuedSends(App& app, WriteAllStatus why) {
    if (app.tx_queue) app.tx_queue->Drop(why);
}

}  // namespace velko
