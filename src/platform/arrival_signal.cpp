// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/arrival_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velko {

ArrivalSignal::ArrivalSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ArrivalSignal::~ArrivalSignal() {
    if (fd_ >= 0) ::close(fd_);
}

bool ArrivalSignal::raise() {
    if (fd_ < 0 || up_.exchange(true, std::memory_order_acq_rel)) return false;
    const uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
}

void ArrivalSignal::drain() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace velko
