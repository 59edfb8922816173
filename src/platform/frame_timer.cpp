// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_timer.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace velko {

FrameTimer::FrameTimer(std::function<void()> ran_out)
    : ran_out_(std::move(ran_out)),
      fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fallback_, &QTimer::timeout, &fallback_, [this] { expired(); });
}

FrameTimer::~FrameTimer() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void FrameTimer::start_us(int64_t us) {
    active_ = true;
    if (fd_ < 0) {
        fallback_.start(int((std::max<int64_t>(us, 0) + 999) / 1000));
        return;
    }
    if (!notifier_) {  // made on first use, when the loop surely runs
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { expired(); });
    }
    // A zero value would disarm the timer: the shortest wait is 1 ns.
    const int64_t ns = std::max<int64_t>(us, 0) * 1000 + (us > 0 ? 0 : 1);
    itimerspec when{};
    when.it_value.tv_sec = time_t(ns / 1000000000);
    when.it_value.tv_nsec = long(ns % 1000000000);
    ::timerfd_settime(fd_, 0, &when, nullptr);
}

void FrameTimer::stop() {
    active_ = false;
    if (fd_ < 0) {
        fallback_.stop();
        return;
    }
    const itimerspec off{};
    ::timerfd_settime(fd_, 0, &off, nullptr);
}

void FrameTimer::expired() {
    if (fd_ >= 0) {
        uint64_t count = 0;
        // Nothing to read: a stop or a new start came after it ran out.
        if (::read(fd_, &count, sizeof count) < 0) return;
    }
    if (!active_) return;
    active_ = false;
    ran_out_();
}

}  // namespace velko
