// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/timers.h"

namespace velko {

Timers::Timers() {
    for (size_t i = 0; i < timers_.size(); ++i) {
        timers_[i].setInterval(kPeriodsMs[i]);
        QObject::connect(&timers_[i], &QTimer::timeout, &timers_[i], [this, i] {
            if (work_) work_(Timer(int(i) + 1));
        });
    }
}

void Timers::start() {
    for (QTimer& t : timers_) t.start();
}

void Timers::stop() {
    for (QTimer& t : timers_) t.stop();
}

void Timers::hold() {
    held_running_ = running();
    stop();
}

void Timers::resume() {
    if (held_running_) start();
    held_running_ = false;
}

}  // namespace velko
