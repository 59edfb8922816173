// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/receive_wake.h"

#include <QSocketNotifier>

#include <utility>

namespace velko {

ReceiveWake::ReceiveWake()
    : signal_(std::make_shared<ArrivalSignal>()), frame_([this] { frame_passed(); }) {}

ReceiveWake::~ReceiveWake() = default;

void ReceiveWake::start(Clock& clock, std::function<bool()> may_step,
                        std::function<int64_t()> step) {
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

int64_t ReceiveWake::frame_left_us() const {
    if (!stepped_before_ || !clock_) return 0;
    const int64_t since = clock_->now_us() - last_step_us_;
    return since >= 0 && since < kFrameUs ? kFrameUs - since : 0;
}

namespace {
int WholeMs(int64_t us) {
    return int((us + 999) / 1000);
}
}  // namespace

int64_t ReceiveWake::waiting_ms() const {
    return waiting_ ? WholeMs(frame_left_us()) : -1;
}

bool ReceiveWake::tick_defers() {
    if (!waiting_ || tick_saw_ == wait_number_) return false;
    tick_saw_ = wait_number_;
    return true;
}

void ReceiveWake::stepped() {
    if (!may_step()) return;
    last_step_us_ = clock_->now_us();
    stepped_before_ = true;
    if (!waiting_) wait_for_frame();
    tick_saw_ = wait_number_;
}

void ReceiveWake::woken() {
    signal_->drain();
    ++wakes_;
    if (waiting_) return;  // the frame's end takes it
    if (stepping_) {       // a loop the step runs: the step's own end waits for the frame
        wait_for_frame();
        return;
    }
    if (!may_step()) {
        signal_->lower();
        return;
    }
    if (frame_left_us() > 0) {
        wait_for_frame();
        return;
    }
    step_now();
}

void ReceiveWake::frame_passed() {
    if (!waiting_) return;
    if (!may_step()) {
        waiting_ = false;
        signal_->lower();
        return;
    }
    const int64_t left = frame_left_us();
    if (left > 0 || stepping_) {
        frame_.start_us(left > 0 ? left : kFrameUs);
        return;
    }
    waiting_ = false;
    step_now();
}

void ReceiveWake::step_now() {
    // Down before the step reads: bytes that come while it runs wake the loop again.
    signal_->lower();
    const int64_t at = clock_->now_us();
    ++steps_;
    stepping_ = true;
    const int64_t took = step_();
    stepping_ = false;
    // A step that took nothing painted nothing: the frame runs from the last that did.
    if (took <= 0) return;
    last_step_us_ = at;
    stepped_before_ = true;
    wait_for_frame();
}

void ReceiveWake::wait_for_frame() {
    signal_->hold();
    if (!waiting_) ++wait_number_;
    waiting_ = true;
    frame_.start_us(frame_left_us());
}

}  // namespace velko
