// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/receive_wake.h"

#include <QSocketNotifier>

#include <utility>

namespace velko {

ReceiveWake::ReceiveWake() : signal_(std::make_shared<ArrivalSignal>()) {
    frame_.setSingleShot(true);
    // A coarse timer may fire a few ms late, which is what the frame is for.
    frame_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame_, &QTimer::timeout, &frame_, [this] { frame_passed(); });
}

ReceiveWake::~ReceiveWake() = default;

void ReceiveWake::start(Clock& clock, std::function<bool()> may_step, std::function<void()> step) {
    clock_ = &clock;
    may_step_ = std::move(may_step);
    step_ = std::move(step);
    if (!notifier_ && signal_->fd() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(signal_->fd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { woken(); });
    }
    if (notifier_) notifier_->setEnabled(true);
}

void ReceiveWake::stop() {
    if (notifier_) notifier_->setEnabled(false);
    waiting_ = false;
    frame_.stop();
    step_ = nullptr;
    may_step_ = nullptr;
    signal_->drain();
    signal_->lower();
}

std::function<void()> ReceiveWake::notice() const {
    return [signal = signal_] { signal->raise(); };
}

void ReceiveWake::stepped() {
    if (clock_) last_step_ms_ = clock_->now_ms();
    stepped_before_ = clock_ != nullptr;
}

int64_t ReceiveWake::waiting_ms() const {
    if (!waiting_ || !clock_) return -1;
    const int64_t left = waiting_until_ms_ - clock_->now_ms();
    return left > 0 ? left : 0;
}

void ReceiveWake::woken() {
    signal_->drain();
    ++wakes_;
    if (waiting_) return;  // the step is already waiting for its frame
    if (!step_ || !may_step_ || !may_step_()) {
        signal_->lower();
        return;
    }
    const int64_t since = clock_->now_ms() - last_step_ms_;
    if (!stepped_before_ || since >= kFrameMs || since < 0) {
        run_step();
        return;
    }
    waiting_ = true;
    waiting_until_ms_ = last_step_ms_ + kFrameMs;
    frame_.start(int(kFrameMs - since));
}

void ReceiveWake::frame_passed() {
    if (!waiting_) return;
    waiting_ = false;
    frame_.stop();
    if (!step_ || !may_step_ || !may_step_()) {
        signal_->lower();
        return;
    }
    run_step();
}

void ReceiveWake::run_step() {
    // Down before the step reads, so bytes queued while it runs wake the loop again.
    signal_->lower();
    stepped();
    ++steps_;
    step_();
}

}  // namespace velko
