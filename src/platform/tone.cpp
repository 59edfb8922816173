// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace velko {

namespace {
constexpr unsigned kRate = 22050;

// ALSA prints to stderr when there is no sound device; a missing device is normal here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void AlsaTone::play(int hz, int ms) {
    if (ms <= 0) return;
    static bool quiet = (snd_lib_error_set_handler(QuietAlsa), true);
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    if (hz <= 0 || snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        clock_.sleep_ms(ms);
        return;
    }
    bool played = false;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           50000) >= 0) {
        const size_t frames = size_t(kRate) * size_t(ms) / 1000;
        std::vector<int16_t> wave(frames);
        const double half = double(kRate) / (2.0 * hz);
        for (size_t i = 0; i < frames; ++i) {
            wave[i] = (int64_t(double(i) / half) % 2) ? -8000 : 8000;
        }
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, wave.data(), frames);
        if (n >= 0) {
            snd_pcm_drain(pcm);
            played = true;
        }
    }
    snd_pcm_close(pcm);
    if (!played) clock_.sleep_ms(ms);
}

}  // namespace velko
