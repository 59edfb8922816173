// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velko {

// A bounded first-in first-out queue of bytes in one block that is never
// moved. Not locked: its owner guards it. The block is taken from the system
// untouched, and the queue starts again at its front whenever it runs empty,
// so only as much of it becomes resident as the queue ever held at once.
class ByteRing {
public:
    explicit ByteRing(size_t capacity);

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    size_t room() const { return capacity_ - size_; }
    bool empty() const { return size_ == 0; }

    // The free bytes right after the last one queued, up to the end of the
    // block: fill some of them, then commit() that many.
    std::span<uint8_t> free_run();
    void commit(size_t n);
    // Moves the oldest bytes into 'into', as many as fit; the count moved.
    size_t take(std::span<uint8_t> into);
    void clear() { head_ = size_ = 0; }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t capacity_;
    size_t head_ = 0;  // the oldest byte
    size_t size_ = 0;
};

}  // namespace velko
