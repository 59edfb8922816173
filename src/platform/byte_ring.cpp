// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/byte_ring.h"

#include <algorithm>
#include <cstring>

namespace velko {

// new[] without an initialiser leaves the pages untouched until written.
ByteRing::ByteRing(size_t capacity) : data_(new uint8_t[capacity]), capacity_(capacity) {}

// When the queue wraps, the free bytes lie between its end and head_; otherwise they run to the
// end of the block. With capacity 8, head_ 2 and size_ 3 this gives 3 bytes at offset 5; after
// committing them, the next call gives 2 at offset 0. A full queue also has tail equal to head_,
// and only the limit by room() makes that span empty.
std::span<uint8_t> ByteRing::free_run() {
    const size_t tail = (head_ + size_) % capacity_;
    const size_t run = tail >= head_ ? capacity_ - tail : head_ - tail;
    return {data_.get() + tail, std::min(run, room())};
}

void ByteRing::commit(size_t n) {
    size_ += std::min(n, room());
}

size_t ByteRing::take(std::span<uint8_t> into) {
    size_t moved = 0;
    while (moved < into.size() && size_ > 0) {
        // A wrapped queue takes two passes: with capacity 8, head_ 6 and size_ 4 the first copies
        // 2 bytes, the second 2 from the front.
        const size_t run = std::min({into.size() - moved, size_, capacity_ - head_});
        std::memcpy(into.data() + moved, data_.get() + head_, run);
        moved += run;
        head_ = (head_ + run) % capacity_;
        size_ -= run;
    }
    if (size_ == 0) head_ = 0;
    return moved;
}

}  // namespace velko
