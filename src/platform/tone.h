// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"

namespace velko {

// A tone of 'hz' for 'ms' that returns when it has ended.
class Tone {
public:
    virtual ~Tone() = default;
    virtual void play(int hz, int ms) = 0;
};

// Square wave through the default sound device; without one, a silent wait of
// the same length so that timing stays as it would be with sound.
class AlsaTone : public Tone {
public:
    explicit AlsaTone(Clock& clock) : clock_(clock) {}
    void play(int hz, int ms) override;

private:
    Clock& clock_;
};

}  // namespace velko
