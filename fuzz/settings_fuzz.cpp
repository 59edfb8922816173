// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the settings reader as the file's content. What it
// makes of them, saved and read back, must be the same settings again: a file
// Velko wrote is one it reads without loss.

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "app/app_state.h"
#include "app/settings.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// What LoadSettings makes of a file's bytes.
velko::AppState Load(QByteArrayView bytes) {
    // Made once: its fonts are slow to build without a running toolkit.
    static const velko::AppState kDefaults = [] {
        velko::AppState s;
        velko::SetDefaultButtonLayout(s);
        return s;
    }();
    velko::AppState s = kDefaults;
    velko::ApplySettingsText(s, bytes);
    s.termbaud_default = s.termbaud;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const velko::AppState first = Load(QByteArrayView(data, qsizetype(size)));
    // Slot 21 (Donate) keeps 0,0,0,0 unless a line sets it; every set button is at least 1 x 1.
    for (size_t i = 0; i < first.ButtonLayout.width.size(); ++i) {
        const bool unset =
            i == 21 - 10 && first.ButtonLayout.width[i] == 0 && first.ButtonLayout.height[i] == 0;
        Require(unset || (first.ButtonLayout.width[i] >= 1 && first.ButtonLayout.height[i] >= 1));
    }
    Require(first.pagesize >= 64 && first.pagesize <= 512);
    Require(first.com >= 1);

    const QByteArray saved = velko::SettingsFileText(first);
    const velko::AppState second = Load(saved);
    Require(velko::SettingsFileText(second) == saved);
    // The flags and the texts a log start needs survive exactly.
    Require(second.echo == first.echo && second.sysmsg == first.sysmsg);
    Require(second.hexfile == first.hexfile && second.port_paths == first.port_paths);
    Require(second.newline_rx == first.newline_rx && second.newline_tx == first.newline_tx);
    return 0;
}
