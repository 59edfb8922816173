// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/macro_runner.h"

#include <utility>

namespace velko {

// Steps through one macro without sending or timing anything itself: the caller asks Advance what
// is due and passes incoming bytes to Received. The progress of the current step sits in a few
// fields, which Next resets together.
MacroRunner::MacroRunner(Macro macro) : macro_(std::move(macro)) {}

void MacroRunner::Next() {
    ++index_;
    issued_ = false;
    started_ms_ = -1;
    arrived_ = false;
    tail_.clear();
}

MacroRunner::Event MacroRunner::Advance(int64_t now_ms, bool sent_out) {
    while (index_ < qsizetype(macro_.steps.size())) {
        const MacroStep& s = step();
        switch (s.kind) {
            case MacroStep::Kind::send:
                if (!issued_) {
                    // Marks the line as handed over, so the next call moves on instead of sending
                    // it again.
                    issued_ = true;
                    return Event::send;
                }
                Next();
                continue;
            case MacroStep::Kind::pause:
            case MacroStep::Kind::wait:
                // Tested before sent_out and the time, so text that came early or just at the
                // limit still counts.
                if (s.kind == MacroStep::Kind::wait && arrived_) {
                    Next();
                    continue;
                }
                if (!sent_out) return Event::none;
                if (started_ms_ < 0) started_ms_ = now_ms;
                if (now_ms - started_ms_ < s.ms) return Event::none;
                if (s.kind == MacroStep::Kind::wait) return Event::timed_out;
                Next();
                continue;
        }
    }
    return Event::done;
}

void MacroRunner::Received(std::span<const uint8_t> bytes) {
    if (index_ >= qsizetype(macro_.steps.size())) return;
    const MacroStep& s = step();
    if (s.kind != MacroStep::Kind::wait || arrived_ || bytes.empty()) return;
    tail_.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (tail_.contains(s.awaited)) {
        arrived_ = true;
        tail_.clear();
        return;
    }
    // Only what may still begin the text is kept, so a long wait costs no memory.
    const qsizetype keep = s.awaited.size() - 1;
    // For an awaited text of 4 bytes the last 3 stay, enough to match one split between two calls.
    if (tail_.size() > keep) tail_.remove(0, tail_.size() - keep);
}

int64_t MacroRunner::wake_at_ms() const {
    if (index_ >= qsizetype(macro_.steps.size()) || started_ms_ < 0) return -1;
    return started_ms_ + step().ms;
}

}  // namespace velko
