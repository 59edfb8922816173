// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/received_since_open.h"

#include <algorithm>

namespace velko {

namespace {
constexpr qsizetype kRoom = 65536;  // beyond the most, for a tick's bytes
}  // namespace

ReceivedSinceOpen::ReceivedSinceOpen(qsizetype cap, qsizetype keep)
    : cap_(std::max<qsizetype>(1, cap)), keep_(std::clamp<qsizetype>(keep, 1, cap_)) {}

void ReceivedSinceOpen::Restart() {
    bytes_.clear();
    cut_ = false;
}

void ReceivedSinceOpen::Append(QByteArrayView bytes) {
    if (bytes.size() >= keep_) {
        // A chunk that alone fills what is kept replaces it.
        bytes_ = bytes.last(keep_).toByteArray();
        cut_ = true;
        return;
    }
    // Room for the most it holds, once it gets near that: the array then
    // stays one block, with the cut moving its bytes within it, rather than
    // growing to twice the most by doubling.
    if (bytes_.size() + bytes.size() > keep_ && bytes_.capacity() < cap_) {
        bytes_.reserve(cap_ + kRoom);
    }
    bytes_.append(bytes);
    if (bytes_.size() <= cap_) return;
    bytes_.remove(0, bytes_.size() - keep_);
    cut_ = true;
}

QByteArrayView ReceivedSinceOpen::WholeLines() const {
    const QByteArrayView all(bytes_);
    if (!cut_) return all;
    const qsizetype lf = all.indexOf('\n');
    return lf < 0 ? QByteArrayView() : all.sliced(lf + 1);
}

}  // namespace velko
